#include "ui/modulation/ChaosContainer.h"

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
    curveTypeCombo.setSelectedId (storedMode(), juce::sendNotificationAsync);
    lawChanged();
}

void ChaosContainer::refreshUI()
{
    if (currentLfo < 1)
        return;

    curveTypeCombo.setSelectedId (storedMode(), juce::sendNotificationAsync);
    chaos.drawBackground();
    if (chaos.lfo != nullptr)
        chaos.lfo->tablesChanged = true;
    chaos.repaint();
}

void ChaosContainer::lawChanged()
{
    auto* source = chaos.lfo;
    const int id = curveTypeCombo.getSelectedId();
    const int kind = ChaosModel::kindForMode (id);
    // A stored law that is no item selects nothing: the source and the tree keep theirs.
    if (source == nullptr || kind < 0)
        return;

    source->sourceKind = kind;
    source->generateRandomNumbers();

    // No transaction of its own: joins the one that is open.
    SourceTreeAccess::write (apvts, juce::String (source->sourceName), SourceTree::chaosMode, id, &undoManager);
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
