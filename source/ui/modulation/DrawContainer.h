#pragma once

#include "ui/modulation/SourceEditor.h"
#include "ui/controls/ComboBoxWrapper.h"
#include "ui/modulation/Draw.h"
#include "ui/modulation/SourceTreeAccess.h"

// The drawn-wavetable editor's panel: the view, a Reset button, the curve law selector ("Expon",
// "Parabolic"), eight preset shape buttons and the pointer readout. Points at one source at a time
// (changeLFO) and follows that source's tree, so undo, redo and preset loads show at once.
// Message thread only. Showing and following only read the tree; the user's edits have the engine
// derive the source, which takes its reload lock, so they never run inside a tree or parameter listener.
class DrawContainer : public SourceEditor
{
public:
    DrawContainer (LFOProcessor& lfoProcessor, juce::AudioProcessorValueTreeState& apvts, juce::UndoManager& undoManager);
    ~DrawContainer() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    // Shows source n (1..8); any other number changes nothing.
    void changeLFO (int n) override;
    // Shows the shown source's curve as the tree holds it. Writes nothing.
    void refreshUI() override;
    // The view follows its playhead; a new palette redraws its picture.
    bool repaintWhatMoved() override;
    void paletteChanged() override;

    Draw draw;
    juce::TextButton resetButton { "Reset" };
    juce::ComboBox curveTypeCombo { "CurveType" };
    std::unique_ptr<ComboBoxWrapper> curveTypeSelector;
    juce::OwnedArray<juce::DrawableButton> presetButtons;

    // The pointer readout's box: between the law selector and the Reset button.
    juce::Rectangle<int> getReadoutBounds() const;

    // A 72 x 72 white picture of preset shape 1..8.
    static std::unique_ptr<juce::Drawable> createPresetImage (int shape);

private:
    void curveTypeChanged();
    void followTree();

    LFOProcessor& lfoProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    SourceTreeFollower follower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawContainer)
};
