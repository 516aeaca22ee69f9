#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DesktopOpener;
class PresetSaveDialog;

// What the preset bar asks of the desktop: the save dialog, a yes/no question, a warning and showing a
// folder. Every answer arrives later, on the message thread, through the function given; the caller makes
// sure that function does nothing once the asker is gone.
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // The file the user chose to save as, or File() when the dialog was cancelled.
    virtual void chooseFileToSave (const juce::File& initialFile, const juce::String& pattern,
                                   std::function<void (const juce::File&)> onChosen) = 0;

    virtual void askYesNo (const juce::String& title, const juce::String& message,
                           std::function<void (bool yes)> onAnswer) = 0;

    virtual void warn (const juce::String& title, const juce::String& message) = 0;

    // Shows a folder in the file manager (for a file, its folder).
    virtual void reveal (const juce::File& fileOrFolder) = 0;
};

// The real dialogs. The save dialog is the framework's own on Linux (PresetSaveDialog, ready for a typed
// name): the native ones run zenity or kdialog, which changes the host process's working directory and
// environment.
class DesktopPresetDialogs : public PresetDialogs
{
public:
    // owner: the component the save dialog belongs to; parentForQuestions: the one that owns questions.
    DesktopPresetDialogs (juce::Component& owner, juce::Component* parentForQuestions);
    ~DesktopPresetDialogs() override;

    void chooseFileToSave (const juce::File& initialFile, const juce::String& pattern,
                           std::function<void (const juce::File&)> onChosen) override;
    void askYesNo (const juce::String& title, const juce::String& message,
                   std::function<void (bool yes)> onAnswer) override;
    void warn (const juce::String& title, const juce::String& message) override;
    void reveal (const juce::File& fileOrFolder) override;

private:
    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> parentForQuestions;
    std::unique_ptr<juce::FileChooser> fileChooser;  // the native save dialog of the moment; closes with this object
    std::shared_ptr<PresetSaveDialog> saveDialog;    // the framework's one, where there is no native one
    std::unique_ptr<juce::SharedResourcePointer<DesktopOpener>> opener;
};
