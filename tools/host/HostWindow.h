#pragma once

// A host's window around a plug-in's editor, as a DAW shows one: a strip of the host's own above the
// editor, as a DAW's plug-in window has its toolbar. A click on the strip gives the host's window the
// keyboard, as a DAW's toolkit keeps it on its own window and not on the plug-in's. Keys that reach the
// host itself (while the plug-in does not hold the keyboard) are the host's, as a DAW's own shortcuts are
// (space for the transport); the window keeps a record of them. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanel::host
{
class HostEditorWindow : public juce::DocumentWindow, private juce::KeyListener
{
public:
    // Shows `editor` (not owned; it must outlive the window) below the host's strip, in a window titled `title`.
    HostEditorWindow (const juce::String& title, juce::AudioProcessorEditor& editor);
    ~HostEditorWindow() override;

    // Every key press the host received, in the order they came (KeyPress::getTextDescription()).
    const juce::StringArray& keysReceived() const noexcept { return received; }

    // The host's strip above the editor.
    juce::Component& strip() noexcept;

    void closeButtonPressed() override {}

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::DocumentWindow::keyPressed;

    class Content;
    juce::StringArray received;
};
} // namespace orvanel::host
