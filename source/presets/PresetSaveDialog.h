#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The framework's own Save-As dialog, opened ready for a name: the name field has the keyboard focus with
// its whole text selected, so what the person types replaces it, and Return saves under the name the field
// shows. A blank name is no name: until the field holds a visible character the Save button is disabled
// and Return does nothing. Escape cancels. Used where the platform offers no native dialog (Linux).
// Message thread only.
class PresetSaveDialog
{
public:
    // Shows the dialog inside parent (on the desktop when there is none). onClosed gets the file to save
    // as, or File() when the dialog was cancelled; it runs later, on the message thread, and not at all once
    // the returned object is gone (which also closes the dialog).
    static std::shared_ptr<PresetSaveDialog> open (const juce::String& title, const juce::File& initialFile,
                                                   const juce::String& pattern, juce::Component* parent,
                                                   std::function<void (const juce::File&)> onClosed);

    ~PresetSaveDialog();

    juce::FileChooserDialogBox& getDialogBox() noexcept { return box; }
    juce::TextEditor* getNameField() const noexcept { return nameField; }

private:
    PresetSaveDialog (const juce::String& title, const juce::File& initialFile, const juce::String& pattern,
                      juce::Component* parent, std::function<void (const juce::File&)> onClosed);

    bool showsName() const;
    void disableSaveWithoutName();
    void closed (int result);

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;   // after the browser: it listens to it until it goes
    juce::TextEditor* nameField = nullptr;
    juce::Button* saveButton = nullptr;
    std::function<void (const juce::File&)> onClosed;

    JUCE_DECLARE_NON_COPYABLE (PresetSaveDialog)
};
