#pragma once

#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// Turns the person's gestures on parameters into undo steps. A gesture is what the editor's controls
// bracket with beginChangeGesture / endChangeGesture (a knob drag, a typed value, a click on a switch, a
// drop of a source): the first parameter gesture to begin, when none is open, begins a new undo step
// (beginStep), and each parameter the gesture changed joins it as one action when its gesture ends.
// Values set without a gesture (host automation, restores, preset loads, MIDI, the bridge's re-sends) are
// never recorded, so Undo never moves them.
//
// Undo and Redo of a recorded change are gestures for the host too: each parameter they move is set
// inside one begin/end of its own, which this recorder does not record again.
//
// Message thread only: gestures reported on any other thread are ignored, and the undo manager is
// touched on the message thread alone.
class GestureHistory : private juce::AudioProcessorParameter::Listener
{
public:
    GestureHistory (juce::AudioProcessor& processor, juce::UndoManager& undoManager);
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

    // Ends every parameter gesture still open, as its end would: the host hears the end, and on the message
    // thread the step takes what the gesture changed. An editor going away in the middle of a drag calls it,
    // so neither the host's gesture nor the undo step stays open for good.
    void endOpenGestures();

private:
    struct Entry
    {
        int depth = 0;          // open gestures on this parameter
        float startValue = 0;   // its value when the outermost one began
    };

    class ParameterChange;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void gestureEnded (int parameterIndex, bool recordStep);

    juce::AudioProcessor& processor;
    juce::UndoManager& undoManager;
    std::vector<Entry> entries;
    int openGestures = 0;
    int replaying = 0;
};
