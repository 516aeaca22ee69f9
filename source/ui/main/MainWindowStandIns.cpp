#include "ui/main/MainWindowStandIns.h"

#include "ui/controls/Palette.h"

namespace standin
{
void Box::paint (juce::Graphics& g)
{
    g.setColour (Palette::panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    g.setColour (Palette::secondaryColour.withAlpha (0.4f));
    g.drawFittedText (title, getLocalBounds().reduced (6), juce::Justification::topLeft, 1);
}

LFOpanel::LFOpanel (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&, InfoLine&)
    : Box ("MOD"), lfoChooser (std::make_unique<juce::ComboBox>())
{
    for (int n = 1; n <= LockSections::numSources; ++n)
        lfoChooser->addItem (juce::String (n), n);
    lfoChooser->addListener (this);
    lfoChooser->setSelectedId (1, juce::sendNotificationAsync);
}

LFOpanel::~LFOpanel() { lfoChooser->removeListener (this); }

void LFOpanel::comboBoxChanged (juce::ComboBox*)
{
    const int id = lfoChooser->getSelectedId();
    if (id >= 1 && id <= LockSections::numSources)
        currentName = juce::String (id);
}
} // namespace standin
