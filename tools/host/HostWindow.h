#pragma once

// A host's window around a plug-in's editor, as a DAW shows one: the editor fills the window, and the
// keys that reach the host itself (while the plug-in does not hold the keyboard) are the host's, as a
// DAW's own shortcuts are (space for the transport). The host keeps a record of them.
// Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanel::host
{
class HostEditorWindow : public juce::DocumentWindow, private juce::KeyListener
{
public:
    // Shows `editor` (not owned; it must outlive the window's content) in a window titled `title`.
    HostEditorWindow (const juce::String& title, juce::AudioProcessorEditor& editor);
    ~HostEditorWindow() override;

    // Every key press the host received, in the order they came (KeyPress::getTextDescription()).
    const juce::StringArray& keysReceived() const noexcept { return received; }

    void closeButtonPressed() override {}

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::DocumentWindow::keyPressed;

    juce::StringArray received;
};
} // namespace orvanel::host
