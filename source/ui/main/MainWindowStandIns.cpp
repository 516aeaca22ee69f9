#include "ui/main/MainWindowStandIns.h"

#include "engine/ProcessorObj.h"
#include "presets/PresetService.h"
#include "ui/controls/Palette.h"
#include "ui/main/MainPanelLayout.h"

namespace standin
{
void Box::paint (juce::Graphics& g)
{
    g.setColour (Palette::panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    g.setColour (Palette::secondaryColour.withAlpha (0.4f));
    g.drawFittedText (title, getLocalBounds().reduced (6), juce::Justification::topLeft, 1);
}

void MainPanel::PanelComponent::mouseDown (const juce::MouseEvent&)
{
    auto& service = *owner->processor.presetService;
    if (sectionLocked)
        service.removeLockedIds (sectionParameterIds);
    else
        service.addLockedIds (sectionParameterIds);
    sectionLocked = ! sectionLocked;
    if (auto* window = owner->getParentComponent())
        window->repaint();
}

void MainPanel::PanelComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withMultipliedAlpha (0.1f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), MainPanelLayout::panelCornerSize);
}

MainPanel::MainPanel (ProcessorObj& p, juce::AudioProcessorValueTreeState&, InfoLine&, Owner& o)
    : Box ("Main panel"), processor (p), owner (o)
{
    setOpaque (true);
    for (auto& s : sectionPanels)
        s.owner = this;
    meters = std::make_unique<VMeters> (&processor.vmeter);
    levelLed = std::make_unique<AnalogLed>();
    modIndicator = std::make_unique<AnalogInd>();
    for (juce::Component* c : { (juce::Component*) meters.get(), (juce::Component*) levelLed.get(),
                                (juce::Component*) modIndicator.get() })
        addAndMakeVisible (c);
}

void MainPanel::resized()
{
    const auto layout = MainPanelLayout::compute (getWidth());
    for (size_t k = 0; k < layout.sections.size(); ++k)
        sectionPanels[k].setBounds (layout.sections[k]);
    meters->setBounds (layout["meters"]);
    levelLed->setBounds (layout["levelLed"]);
    modIndicator->setBounds (layout["modIndicator"]);
}

void MainPanel::mouseMove (const juce::MouseEvent& e)
{
    owner.addRemoveMaskPanels (e.mods.isCtrlDown() && e.mods.isAltDown());
}

void MainPanel::mouseUp (const juce::MouseEvent&) { owner.addRemoveMaskPanels (false); }

void MainPanel::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    owner.addRemoveMaskPanels (mods.isCtrlDown() && mods.isAltDown());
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
