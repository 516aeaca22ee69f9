#include "presets/PresetSaveDialog.h"

#include <utility>

namespace
{
template <typename T>
T* findChild (juce::Component& parent, const std::function<bool (T&)>& accept)
{
    for (auto* c : parent.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (c); t != nullptr && accept (*t))
            return t;
        if (auto* found = findChild<T> (*c, accept))
            return found;
    }
    return nullptr;
}
} // namespace

PresetSaveDialog::PresetSaveDialog (const juce::String& title, const juce::File& initialFile,
                                    const juce::String& pattern, juce::Component* parent,
                                    std::function<void (const juce::File&)> onClosedToUse)
    : filter (pattern, {}, {}),
      browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, initialFile,
               &filter, nullptr),
      box (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId), parent),
      onClosed (std::move (onClosedToUse))
{
    // The browser's only text field of its own is the name field (the folder box is a combo box).
    for (auto* c : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (c))
            nameField = field;

    const auto verb = browser.getActionVerb();
    saveButton = findChild<juce::TextButton> (box, [&verb] (juce::TextButton& b) { return b.getButtonText() == verb; });

    disableSaveWithoutName();
}

PresetSaveDialog::~PresetSaveDialog() = default;

std::shared_ptr<PresetSaveDialog> PresetSaveDialog::open (const juce::String& title, const juce::File& initialFile,
                                                          const juce::String& pattern, juce::Component* parent,
                                                          std::function<void (const juce::File&)> onClosed)
{
    std::shared_ptr<PresetSaveDialog> dialog (new PresetSaveDialog (title, initialFile, pattern, parent,
                                                                    std::move (onClosed)));
    auto& box = dialog->box;
    box.centreWithDefaultSize (nullptr);
    box.enterModalState (true,
                         juce::ModalCallbackFunction::create ([weak = std::weak_ptr<PresetSaveDialog> (dialog)] (int result)
                                                              {
                                                                  if (auto d = weak.lock())
                                                                      d->closed (result);
                                                              }),
                         false);

    // Typing goes into the name at once and replaces it (the field selects all of it when it takes the
    // focus). Left with the dialog itself, the keys would go nowhere, and Return would take the Save
    // button with a name the person never looked at.
    if (auto* field = dialog->nameField; field != nullptr && field->isShowing())
        field->grabKeyboardFocus();
    return dialog;
}

bool PresetSaveDialog::showsName() const
{
    return nameField == nullptr || nameField->getText().containsNonWhitespaceChars();
}

void PresetSaveDialog::disableSaveWithoutName()
{
    if (nameField == nullptr)
        return;

    // The browser's own handlers run first: it tells the dialog, which enables Save for any file name,
    // blank or not; a blank one then takes it back.
    auto refreshSave = [this]
    {
        if (saveButton != nullptr && ! showsName())
            saveButton->setEnabled (false);
    };
    nameField->onTextChange = [browserTextChange = std::move (nameField->onTextChange), refreshSave]
    {
        if (browserTextChange != nullptr)
            browserTextChange();
        refreshSave();
    };
    nameField->onReturnKey = [this, browserReturn = std::move (nameField->onReturnKey)]
    {
        if (showsName() && browserReturn != nullptr)
            browserReturn();
    };
    // The field keeps Escape from the Cancel button's shortcut; it cancels from the field too.
    nameField->onEscapeKey = [this] { box.exitModalState (0); };
    refreshSave();
}

void PresetSaveDialog::closed (int result)
{
    const auto chosen = result != 0 ? browser.getSelectedFile (0) : juce::File();
    // Hidden before the answer is acted on: the keyboard focus goes back to the window that held the dialog.
    box.setVisible (false);
    if (auto callback = std::exchange (onClosed, nullptr))
        callback (chosen);
}
