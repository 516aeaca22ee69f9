#include "host/HostWindow.h"

namespace orvanel::host
{
HostEditorWindow::HostEditorWindow (const juce::String& title, juce::AudioProcessorEditor& editor)
    : juce::DocumentWindow (title, juce::Colours::black, 0)
{
    setContentNonOwned (&editor, true);
    // The window itself takes the keyboard when the host has it (a top-level window wants the focus);
    // keys that reach it, or anything inside it that lets them pass, end here.
    addKeyListener (this);
}

HostEditorWindow::~HostEditorWindow()
{
    removeKeyListener (this);
    clearContentComponent();
}

bool HostEditorWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    received.add (key.getTextDescription());
    return true;
}
} // namespace orvanel::host
