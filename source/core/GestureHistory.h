#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// Turns the person's gestures on parameters into undo steps. A gesture is what the editor's controls
// bracket with beginChangeGesture / endChangeGesture (a knob drag, a typed value, a click on a switch, a
// drop of a source): the first parameter gesture to begin, when none is open, begins a new undo step
// (beginStep), and each parameter the gesture changed joins it as one action when its gesture ends.
// Values set without a gesture (host automation, restores, preset loads, MIDI, the bridge's re-sends) are
// never recorded, so Undo never moves them.
//
// What the host changes while the person holds a control is not the person's either: a host change of a
// parameter under an open gesture (automation on a host's thread, a restore, a preset load, "Initialize",
// a MIDI note) becomes that gesture's starting point, so its step holds only what the person changed
// after it, and nothing when the person did not move after it. Undo never gives back a value that a host
// change replaced.
//
// Undo and Redo of a recorded change are gestures for the host too: each parameter they move is set
// inside one begin/end of its own, which this recorder does not record again. They apply under the
// state's lock and only while the history is current (UndoHistory::mayApply).
//
// Message thread only, but for hostChanged and for endOpenGestures, which hands an ending on another
// thread to the message thread.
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

    // Begins a new undo transaction for a gesture of the person's, unless a Step scope already began one
    // (then the gesture joins it). Editors call it where a gesture of theirs starts. Message thread.
    static void beginStep (juce::UndoManager& undoManager, const juce::String& name = {});

    // Ends every parameter gesture still open, as its end would: the host hears the end, and the step takes
    // what the gesture changed. An editor going away in the middle of a drag calls it, so neither the host's
    // gesture nor the undo step stays open for good. Called on another thread (an editor deleted on a host's
    // thread), the ending is handed to the message thread, where every plug-in format passes it on.
    void endOpenGestures();

    // Whether the person holds a control: Undo and Redo wait until it is let go. Message thread.
    bool hasOpenGesture() const noexcept { return openGestures > 0; }

    // The host (or a replacement of the whole state) set these parameters to the values they hold now.
    // Any thread; lock-free. Replacements call it under the state's lock, in the same step as their swap.
    void hostChanged (const juce::AudioProcessorParameter& parameter);
    void hostChangedAll();

private:
    struct Entry
    {
        int depth = 0;                     // open gestures on this parameter
        float startValue = 0;              // its value when the outermost one began
        std::uint32_t hostSerialAtStart = 0;
    };

    class ParameterChange;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleAsyncUpdate() override;
    void gestureEnded (int parameterIndex, bool recordStep);
    void recordHostValue (int parameterIndex, float normalised, std::uint32_t serial) noexcept;

    juce::AudioProcessor& processor;
    juce::UndoManager& undoManager;
    juce::CriticalSection& stateLock;
    std::vector<Entry> entries;
    int openGestures = 0;
    int replaying = 0;

    // Per parameter, the last value a host change gave it and that change's serial, in one word: serial in
    // the upper half, the float's bits in the lower.
    std::unique_ptr<std::atomic<std::uint64_t>[]> hostValues;
    std::atomic<std::uint32_t> hostSerial { 0 };
};
