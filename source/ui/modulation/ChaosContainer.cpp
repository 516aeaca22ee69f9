#include "ui/modulation/ChaosContainer.h"

#include "core/GestureHistory.h"
#include "modulation/SourceTree.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/ChoiceStrip.h"
#include "ui/modulation/ChaosModel.h"

ChaosContainer::ChaosContainer (LFOProcessor& lfoProcessorToUse, juce::AudioProcessorValueTreeState& apvtsToUse,
                                juce::UndoManager& um)
    : lfoProcessor (lfoProcessorToUse),
      apvts (apvtsToUse),
      undoManager (um),
      follower (apvtsToUse, { SourceTree::chaosMode }, [this] {
          // The law this panel wrote comes back here too.
          if (storedMode() != curveTypeCombo.getSelectedId())
              refreshUI();
      })
{
    setOpaque (true);
    addAndMakeVisible (chaos);

    ChoiceStrip::fill (curveTypeCombo, { "Hold", "Linear", "Curve" }, "Curve Type");
    curveTypeCombo.onChange = [this] { lawChanged(); };
    curveTypeSelector = ChoiceStrip::makeStrip (curveTypeCombo, 627);
    addAndMakeVisible (*curveTypeSelector);
}

ChaosContainer::~ChaosContainer()
{
    curveTypeCombo.onChange = nullptr;
}

int ChaosContainer::storedMode()
{
    return ChaosModel::readMode (SourceTreeAccess::read (apvts, juce::String (currentLfo), SourceTree::chaosMode,
                                                         SourceTree::defaultChaosMode));
}

void ChaosContainer::changeLFO (int n)
{
    if (n < 1 || n > 8)
        return;

    currentLfo = n;
    chaos.lfo = lfoProcessor.getLfo (juce::String (n));
    follower.follow (juce::String (n));
    refreshUI();
}

void ChaosContainer::refreshUI()
{
    // Shows the stored law and the source's curve; the source's kind is the engine's to set.
    if (currentLfo < 1)
        return;

    curveTypeCombo.setSelectedId (storedMode(), juce::dontSendNotification);
    curveTypeSelector->showSelection();
    chaos.drawBackground();
    chaos.repaint();
}

void ChaosContainer::visibilityChanged()
{
    // A hidden editor follows no source.
    if (! isVisible())
        follower.follow ({});
}

void ChaosContainer::lawChanged()
{
    // A click on the law strip: the only way this editor changes anything.
    const int id = curveTypeCombo.getSelectedId();
    if (chaos.lfo == nullptr || currentLfo < 1 || ChaosModel::kindForMode (id) < 0)
        return;

    // A gesture of its own: one undo step. The engine then takes the law's kind, with new random values.
    GestureHistory::beginStep (undoManager, "ChaosMode");
    SourceTreeAccess::write (apvts, juce::String (currentLfo), SourceTree::chaosMode, id, &undoManager);
    lfoProcessor.reloadSource (currentLfo);
    chaos.resized();
}

void ChaosContainer::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panelColour);
}

void ChaosContainer::resized()
{
    const int w = getWidth(), h = getHeight();
    curveTypeSelector->setBounds (w - std::min (w, 300), 0, 300, 35);
    chaos.setBounds (0, 40, w, std::max (0, h - 40));
}

//==============================================================================
bool ChaosContainer::repaintWhatMoved()
{
    return chaos.repaintIfMoved();
}

void ChaosContainer::paletteChanged()
{
    chaos.paletteChanged();
    repaint();
}
