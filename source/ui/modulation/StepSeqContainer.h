#pragma once

#include "ui/modulation/SourceEditor.h"
#include "modulation/LFOProcessor.h"
#include "ui/controls/ComboBoxWrapper.h"
#include "ui/controls/CustomNumerBoxLookAndFeel.h"
#include "ui/controls/NumberBoxComplex.h"
#include "ui/modulation/SourceTreeAccess.h"
#include "ui/modulation/StepSeq.h"

// The step-sequence editor's panel: the view, the "Cycle"/"Step" mode strip, the step-count box,
// "Random", "Scramble", "Reset" and four slide buttons. Points at one source at a time (changeLFO) and
// follows that source's tree, so undo, redo and preset loads show at once.
// Message thread only. Showing and following only read the tree; the user's edits have the engine
// derive the source, which takes its reload lock, so they never run inside a tree or parameter listener.
class StepSeqContainer : public SourceEditor
{
public:
    using CustomNumerBoxLookAndFeel = ::CustomNumerBoxLookAndFeel;

    StepSeqContainer (juce::AudioProcessorValueTreeState& apvts, LFOProcessor& lfoProcessor, juce::UndoManager& undoManager);
    ~StepSeqContainer() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    // Shows source n (1..8); any other number changes nothing.
    void changeLFO (int n) override;
    // Shows the shown source's count, mode and steps as the tree holds them. Writes nothing.
    void refreshUI() override;
    // The view follows the source's current step. (A new palette needs only the repaint every editor gets:
    // everything here reads the palette as it paints.)
    bool repaintWhatMoved() override;

    int lfoIndex = 1;
    juce::String lfoTreeName { "LFO_1" };

    CustomNumerBoxLookAndFeel numberBoxLookAndFeel;   // outlives the box that uses it
    StepSeq stepSeq;
    juce::ComboBox modeBox;
    std::unique_ptr<ComboBoxWrapper> modeSelector;
    NumberBoxComplex numStepsBox { "NumSteps", 2.0f, 64.0f, 8.0f, {}, 0, false };
    juce::TextButton randomButton { "Random" }, scrambleButton { "Scramble" }, resetButton { "Reset" };
    juce::DrawableButton slideUpButton { "Slide Up", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton slideDownButton { "Slide Down", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton slideRightButton { "Slide Right", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton slideLeftButton { "Slide Left", juce::DrawableButton::ImageOnButtonBackground };

    // A white arrow pointing along (dx, dy), for the slide buttons.
    static std::unique_ptr<juce::Drawable> createArrowImage (float dx, float dy);

private:
    void modeChanged();
    void stepCountChanged();
    void editSteps (const std::function<void (StepSeqModel::StepState&)>& edit);
    void followTree();
    int storedMode() const;
    int storedCount() const;

    LFOProcessor& lfoProcessor;
    juce::UndoManager& undoManager;
    bool countDragged = false;
    SourceTreeFollower follower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSeqContainer)
};
