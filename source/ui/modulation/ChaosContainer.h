#pragma once

#include "ui/modulation/SourceEditor.h"
#include "modulation/LFOProcessor.h"
#include "ui/controls/ComboBoxWrapper.h"
#include "ui/modulation/Chaos.h"
#include "ui/modulation/SourceTreeAccess.h"

// The random-curve editor's panel: the view and the law strip "Hold", "Linear", "Curve" ("ChaosMode"
// 1, 2, 3: source kinds 2, 4, 3). Point it only at sources whose shape is "Chaos": choosing a law sets
// the source's kind. Follows the shown source's "ChaosMode", so undo and redo show at once.
// Message thread only; call changeLFO and refreshUI from outside any tree or parameter listener (they
// take the modulation engine's reload lock).
class ChaosContainer : public SourceEditor
{
public:
    ChaosContainer (LFOProcessor& lfoProcessor, juce::AudioProcessorValueTreeState& apvts, juce::UndoManager& undoManager);
    ~ChaosContainer() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows source n (1..8) and applies its stored law to it; any other number changes nothing.
    void changeLFO (int n) override;
    // Re-reads the shown source's law from the tree and redraws.
    void refreshUI() override;
    // The view follows its playhead; a new palette redraws its picture.
    bool repaintWhatMoved() override;
    void paletteChanged() override;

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
