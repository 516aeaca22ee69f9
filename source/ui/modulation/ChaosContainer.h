#pragma once

#include "ui/modulation/SourceEditor.h"
#include "modulation/LFOProcessor.h"
#include "ui/controls/ComboBoxWrapper.h"
#include "ui/modulation/Chaos.h"
#include "ui/modulation/SourceTreeAccess.h"

// The random-curve editor's panel: the view and the law strip "Hold", "Linear", "Curve" ("ChaosMode"
// 1, 2, 3: source kinds 2, 4, 3). Point it only at sources whose shape is "Chaos": a click on a law
// stores it and the engine gives the source that law's kind. Follows the shown source's "ChaosMode", so
// undo and redo show at once; showing and following write nothing.
// Message thread only. Showing and following only read the tree; a law click has the engine derive the
// source, which takes its reload lock, so it never runs inside a tree or parameter listener.
class ChaosContainer : public SourceEditor
{
public:
    ChaosContainer (LFOProcessor& lfoProcessor, juce::AudioProcessorValueTreeState& apvts, juce::UndoManager& undoManager);
    ~ChaosContainer() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows source n (1..8) with its stored law; any other number changes nothing.
    void changeLFO (int n) override;
    // Re-reads the shown source's law from the tree and redraws. Writes nothing.
    void refreshUI() override;
    // The view follows its playhead; a new palette redraws its picture.
    bool repaintWhatMoved() override;
    void paletteChanged() override;
    void visibilityChanged() override;

    Chaos chaos;
    juce::ComboBox curveTypeCombo { "CurveType" };
    std::unique_ptr<ComboBoxWrapper> curveTypeSelector;
    int currentLfo = 0;

private:
    void lawChanged();
    int storedMode();

    LFOProcessor& lfoProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager& undoManager;
    SourceTreeFollower follower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChaosContainer)
};
