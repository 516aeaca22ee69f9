#pragma once

#include <functional>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/VRX_LFO.h"
#include "ui/modulation/StepSeqModel.h"

// The step-sequence view: draws the steps in use as bars from the centre line and lets the user draw
// them with the mouse. A drag writes the step under the pointer and fills the steps it skipped; the
// whole gesture is one "Step" undo step. Values go into the source's tree ("Steps"); onWritten then has
// the engine take them into the source. Showing the steps only reads: the view parses with a source
// object of its own.
class StepSeq : public juce::Component
{
public:
    // lfoTreeName: the owner's "LFO_" + n of the shown source, read at every access.
    StepSeq (juce::AudioProcessorValueTreeState& apvts, const juce::String& lfoTreeName, juce::UndoManager* undoManager);
    ~StepSeq() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Stores the 64 steps in the tree (joining the open transaction), then calls onWritten.
    void writeStepsString();
    // Loads the steps from the tree through a source's parser (the view's own); zeros without a source.
    void getStepsFromString();
    // Sets the steps in use (held to 2..64), writes "NumSteps", calls onWritten and reloads the steps.
    void setNumBars (int n);
    // The same without writing: the view follows a count the tree already holds.
    void showNumBars (int n);

    // Sets one property of the shown source's tree through the undo manager.
    void writeProperty (const juce::Identifier& key, const juce::var& value);
    juce::var readProperty (const juce::Identifier& key, const juce::var& fallback) const;

    bool hasSource() const { return lfoTreeName.isNotEmpty() && lfoTreeName != "LFO_0"; }

    // The column of the source's current step as the view would cover it now; none while the source is off.
    std::optional<juce::Rectangle<float>> currentStepNow() const;

    // For the refresh timer: repaints when the current step's column changed since the last paint; true when
    // it asked for a repaint. Allocation-free.
    bool repaintIfMoved();

    StepSeqModel::StepState state;
    VRX_LFO* lfo = nullptr;   // the shown source, not owned

    // After each write into the shown source's tree: the owner has the engine derive the source from it.
    std::function<void()> onWritten;

    // Geometry of the last paint.
    float width = 0.0f, height = 0.0f, centreY = 0.0f, barWidth = 0.0f;

private:
    juce::String sourceId() const { return lfoTreeName.fromFirstOccurrenceOf ("LFO_", false, false); }

    juce::AudioProcessorValueTreeState& apvts;
    const juce::String& lfoTreeName;
    juce::UndoManager* undoManager;
    VRX_LFO parser { "view", false, 0.0, 1 };   // parses the shown text; never runs
    std::optional<juce::Rectangle<float>> paintedStep;   // of the last paint of the whole view

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSeq)
};
