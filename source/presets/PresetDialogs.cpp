/*
 * Carries out the preset bar's dialog requests with desktop windows. On Linux and BSD a save
 * request goes to PresetSaveDialog, and elsewhere to a native FileChooser; this object holds
 * whichever dialog is open. Questions and warnings use the framework's asynchronous message boxes.
 * Folder reveals go through a shared DesktopOpener that is created on first use. Each answer
 * reaches the caller only through the function it passed.
 */
#include "presets/PresetDialogs.h"

#include "presets/PresetSaveDialog.h"
#include "ui/main/DesktopOpener.h"

DesktopPresetDialogs::DesktopPresetDialogs (juce::Component& ownerToUse, juce::Component* parent)
    : owner (ownerToUse), parentForQuestions (parent)
{
}

DesktopPresetDialogs::~DesktopPresetDialogs() = default;

void DesktopPresetDialogs::chooseFileToSave (const juce::File& initialFile, const juce::String& pattern,
                                             std::function<void (const juce::File&)> onChosen)
{
    // Both kinds of save dialog are given the owner's top-level component as their parent, not the
    // owner itself.
    auto* top = owner.getTopLevelComponent();
   #if JUCE_LINUX || JUCE_BSD
    saveDialog = PresetSaveDialog::open ("Save Preset As", initialFile, pattern, top,
                                         [this, onChosen = std::move (onChosen)] (const juce::File& chosen)
                                         {
                                             saveDialog.reset();   // it stays alive until this returns
                                             onChosen (chosen);
                                         });
   #else
    // The member keeps the chooser alive while it runs asynchronously; a second request destroys
    // the chooser before it and replaces it.
    fileChooser = std::make_unique<juce::FileChooser> ("Save Preset As", initialFile, pattern, true, false, top);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
                              {
                                  onChosen (chooser.getResult());
                              });
   #endif
}

void DesktopPresetDialogs::askYesNo (const juce::String& title, const juce::String& message,
                                     std::function<void (bool yes)> onAnswer)
{
    // The framework's own yes/no box answers 1 for "Yes" on every platform.
    (void) juce::NativeMessageBox::showYesNoBox (juce::MessageBoxIconType::WarningIcon, title, message,
                                                 parentForQuestions.getComponent(),
                                                 juce::ModalCallbackFunction::create (
                                                     [onAnswer = std::move (onAnswer)] (int result)
                                                     {
                                                         // Any result other than 1 is passed on as no.
                                                         onAnswer (result == 1);
                                                     }));
}

void DesktopPresetDialogs::warn (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void DesktopPresetDialogs::reveal (const juce::File& fileOrFolder)
{
    // Started only when first needed: the opener keeps a thread that reaps what it starts.
    if (opener == nullptr)
        opener = std::make_unique<juce::SharedResourcePointer<DesktopOpener>>();
    (*opener)->revealInFileManager (fileOrFolder);
}
