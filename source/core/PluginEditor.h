#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

#include "core/HostKeyboardFocus.h"
#include "ui/main/EditorSize.h"
#include "ui/main/SharedLookAndFeel.h"

class OrvanelAudioProcessor;

// The window content the host shows for one instance: a thin shell around the main window, which is laid
// out at 820 x 620 and scaled as a whole to fit the editor. The editor keeps the 820:620 ratio between
// 205 x 155 and 1640 x 1240 when resized by its corner; any other size a host or the Standalone's window
// gives it shows the whole window centred on its background. It has a resize corner in every format,
// opens at the scale this instance was last shown at and records the scale in the instance on every resize.
class OrvanelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    using ContentFactory = std::function<std::unique_ptr<juce::Component> (OrvanelAudioProcessor&)>;

    // makeContent builds the main window; without it the editor shows an empty panel.
    explicit OrvanelAudioProcessorEditor (OrvanelAudioProcessor& processor, ContentFactory makeContent = {});
    ~OrvanelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Component& getMainWindow() noexcept { return *mainWindow; }
    OrvanelAudioProcessor& getPluginProcessor() noexcept { return pluginProcessor; }
    LookAndFeelCustom& getEditorLookAndFeel() noexcept { return lookAndFeel.get(); }

    // The instance's scale: 1 at 820 x 620.
    float getScale() const;
    bool isDefaultSize() const;

    // Back to 820 x 620 at the same position; the resize records scale 1.
    void restoreDefaultSize();

    // The editor a component sits in, or nullptr.
    static OrvanelAudioProcessorEditor* enclosing (juce::Component& c);

private:
    // Declared first so that it goes last: nothing may outlive the look-and-feel it draws with.
    SharedLookAndFeel lookAndFeel;
    EditorSize::Constrainer constrainer;
    OrvanelAudioProcessor& pluginProcessor;
    EditorSize::InstanceScale scale;
    std::unique_ptr<juce::Component> mainWindow;
    // Inside a host's window only: a click into a text field gets it the keyboard.
    std::unique_ptr<HostKeyboardFocus> hostKeyboardFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanelAudioProcessorEditor)
};
