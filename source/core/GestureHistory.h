#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// Turns the person's gestures on parameters into undo steps. A gesture is what the editor's controls
// bracket with beginChangeGesture / endChangeGesture (a knob drag, a typed value, a click on a switch, a
// drop of a source): the first parameter gesture to begin, when none is open, begins a new undo step
// (beginStep), and each parameter the gesture changed joins it as one action when its gesture ends.
//
// Who wrote a value is decided by who wrote it, never by the thread it came on: a change is the person's
// only when one of the editor's controls wrote it, inside a PersonEdit scope. Everything else is the host's,
// on any thread (automation, the host's own controls, control surfaces, restores, preset loads, MIDI): a
// host may set a parameter on the plug-in's message thread (Ardour's GUI thread runs the plug-in's event
// loop), and then nothing but the scope tells the two apart.
//
// A host hands the person's own edits back to the plug-in (with its next block, or from its UI idle). Such
// an echo repeats a value the person wrote in their latest gesture on that parameter, while it is open or
// up to echoWindowMs after it ended (and a value an Undo or Redo just set); it is no host change.
//
// What the host changes while the person holds a control is not the person's: a host change of a parameter
// under an open gesture becomes that gesture's starting point, so its step holds only what the person
// changed after it, and nothing when the person did not move after it. The value kept is the one the host
// set, as its notification carries it, whatever the parameter holds by the time the notification runs.
//
// Undo and Redo of a recorded change are gestures for the host too: each parameter they move is set inside
// one begin/end of its own, which this recorder does not record again. They apply under the state's lock,
// only while the history is current (UndoHistory::mayApply), and only to a parameter that still holds the
// value the step left: one the host changed since keeps the host's value (the step passes over it).
//
// Message thread only, but for hostChangedAll, for the parameters' notifications (any thread, lock-free) and
// for endOpenGestures, which hands an ending on another thread to the message thread.
class GestureHistory : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    GestureHistory (juce::AudioProcessor& processor, juce::UndoManager& undoManager, juce::CriticalSection& stateLock);
    ~GestureHistory() override;

    GestureHistory (const GestureHistory&) = delete;
    GestureHistory& operator= (const GestureHistory&) = delete;

    // One gesture of several parts (a shape and its law, a switch whose click also moves another value):
    // the first step begun inside the scope is the one every later part joins. Message thread.
    class Step
    {
    public:
        Step();
        ~Step();
        JUCE_DECLARE_NON_COPYABLE (Step)
    };

    // Open while one of the editor's controls writes a parameter for the person: the only writes this
    // recorder takes for the person's. Message thread.
    class PersonEdit
    {
    public:
        PersonEdit();
        ~PersonEdit();
        JUCE_DECLARE_NON_COPYABLE (PersonEdit)
    };

    // Begins a new undo transaction for a gesture of the person's, unless a Step scope already began one
    // (then the gesture joins it). Editors call it where a gesture of theirs starts. Message thread.
    static void beginStep (juce::UndoManager& undoManager, const juce::String& name = {});

    // Ends every parameter gesture still open, as its end would: the host hears the end, and the step takes
    // what the gesture changed. An editor going away in the middle of a drag calls it, so neither the host's
    // gesture nor the undo step stays open for good. Called on another thread (an editor deleted on a host's
    // thread), the ending is handed to the message thread, where every plug-in format passes it on.
    void endOpenGestures();

    // Whether the person holds a parameter's control. Message thread.
    bool hasOpenGesture() const noexcept { return openGestures > 0; }

    // A replacement of the whole state set every parameter to the value it holds now. Any thread;
    // lock-free. Replacements call it under the state's lock, in the same step as their swap (their
    // parameters tell their listeners only after the lock is released).
    void hostChangedAll();

    // Whether normalised is an echo of the person's on that parameter (see above). Any thread; lock-free.
    bool isEcho (int parameterIndex, float normalised) const noexcept;

    // Whether two normalised values are one value of the parameter (its own units, its grid).
    static bool sameValue (const juce::AudioProcessorParameter&, float a, float b) noexcept;

    // How long after a gesture's end its values still count as echoes.
    static constexpr std::uint32_t echoWindowMs = 2000;

private:
    struct Entry
    {
        int depth = 0;                     // open gestures on this parameter
        float startValue = 0;              // its value when the outermost one began
        std::uint32_t hostSerialAtStart = 0;
        bool personWrote = false;          // in the open gesture
        float lastPersonValue = 0;
    };

    // The values the person (or an Undo or Redo) wrote in the latest gesture on one parameter. Written on
    // the message thread, read by isEcho on any.
    struct Echoes
    {
        static constexpr int slots = 64;
        std::array<std::atomic<std::uint64_t>, slots> values {}; // gesture number in the upper half, bits below
        std::atomic<std::uint32_t> gesture { 0 };                 // 0: none yet
        std::atomic<std::uint32_t> endedAt { 0 };                 // steady clock, ms, never 0; 0 while open
        int next = 0;                                             // message thread
    };

    class ParameterChange;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;
    void gestureEnded (int parameterIndex, bool recordStep);
    void recordHostValue (int parameterIndex, float normalised, std::uint32_t serial) noexcept;
    void beginEchoGesture (int parameterIndex);
    void rememberEcho (int parameterIndex, float normalised);
    void endEchoGesture (int parameterIndex);
    // Whether the parameter holds expected still: the same value, or an echo of the person's.
    bool stillHolds (const juce::AudioProcessorParameter& parameter, float expected) const;

    juce::AudioProcessor& processor;
    juce::UndoManager& undoManager;
    juce::CriticalSection& stateLock;
    std::vector<Entry> entries;
    int openGestures = 0;
    int replaying = 0;
    std::uint32_t echoGestures = 0;

    // Per parameter, the last value a host change gave it and that change's serial, in one word: serial in
    // the upper half, the float's bits in the lower.
    std::unique_ptr<std::atomic<std::uint64_t>[]> hostValues;
    std::atomic<std::uint32_t> hostSerial { 0 };
    std::unique_ptr<Echoes[]> echoes;
};
