#include "core/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "ui/controls/Palette.h"

namespace
{
// Stands in for the main window until one is given: the window's background, nothing on it.
struct EmptyPanel : public juce::Component
{
    EmptyPanel() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (Palette::backgroundColour); }
};
} // namespace

OrvanelAudioProcessorEditor::OrvanelAudioProcessorEditor (OrvanelAudioProcessor& p, ContentFactory makeContent)
    : juce::AudioProcessorEditor (p),
      pluginProcessor (p),
      scale (p.processorObj->uiScale),
      mainWindow (makeContent != nullptr ? makeContent (p) : std::make_unique<EmptyPanel>())
{
    if (mainWindow == nullptr)
        mainWindow = std::make_unique<EmptyPanel>();

    // Around the main window, where a host's size is off its ratio, the editor paints the background.
    setOpaque (true);
    setLookAndFeel (&lookAndFeel.get());
    mainWindow->setLookAndFeel (&lookAndFeel.get());
    addAndMakeVisible (*mainWindow);

    setConstrainer (&constrainer);
    // The corner in every format: not every Linux host offers a resizable frame, and without the corner
    // the size could not be changed at all there.
    setResizable (true, true);

    const auto opening = scale.openingBounds();
    setSize (opening.getWidth(), opening.getHeight());

    if (HostKeyboardFocus::appliesTo (p.wrapperType))
        hostKeyboardFocus = std::make_unique<HostKeyboardFocus> (*this);
}

OrvanelAudioProcessorEditor::~OrvanelAudioProcessorEditor()
{
    hostKeyboardFocus.reset();
    mainWindow->setLookAndFeel (nullptr);
    mainWindow.reset();
    setLookAndFeel (nullptr);
}

void OrvanelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::backgroundColour);
}

void OrvanelAudioProcessorEditor::resized()
{
    // Hosts set the size of their window's content past the constrainer (a maximised or tiled window):
    // the scale comes from both sides.
    mainWindow->setTransform (scale.resized (getWidth(), getHeight()));
    mainWindow->setBounds (0, 0, EditorSize::logicalWidth, EditorSize::logicalHeight);
}

float OrvanelAudioProcessorEditor::getScale() const
{
    return pluginProcessor.processorObj->uiScale.load();
}

bool OrvanelAudioProcessorEditor::isDefaultSize() const
{
    return scale.isDefaultSize();
}

void OrvanelAudioProcessorEditor::restoreDefaultSize()
{
    pluginProcessor.processorObj->uiScale.store (1.0f);
    setSize (EditorSize::logicalWidth, EditorSize::logicalHeight);
}

OrvanelAudioProcessorEditor* OrvanelAudioProcessorEditor::enclosing (juce::Component& c)
{
    if (auto* editor = dynamic_cast<OrvanelAudioProcessorEditor*> (&c))
        return editor;
    return c.findParentComponentOfClass<OrvanelAudioProcessorEditor>();
}
