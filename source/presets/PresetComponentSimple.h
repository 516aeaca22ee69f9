#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

#include "presets/PresetDialogs.h"
#include "presets/PresetService.h"
#include "ui/controls/Icon.h"

// The preset bar: previous and next buttons around a wide name button that shows the current preset (its
// name over its folder) and opens the preset menu: "Add New", "Overwrite", "Reveal Folder", "Initialize"
// and the preset folder tree. Message thread only; every dialog is asynchronous and its answer does nothing
// once the bar is gone.
class PresetComponentSimple : public juce::Component,
                              private juce::Timer,
                              private juce::ValueTree::Listener
{
public:
    // The name button: the preset's name, with its folder in a smaller italic line underneath.
    class TextButtonMultiLines : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        juce::String secondLine;
    };

    static constexpr int refreshIntervalMs = 500;

    PresetComponentSimple (PresetService& service, juce::Component* parentForDialogs);
    ~PresetComponentSimple() override;

    // Rebuilds the preset menu from disk.
    void loadPresetList();

    // The menu of one folder: its presets, then its sub-folders that hold presets somewhere below.
    juce::PopupMenu buildSubMenuRecursive (const juce::File& folder);

    void resized() override;

    // Brings the name up to date when something may have changed it; the 500 ms timer calls it.
    void timerCallback() override;

    // Replaces the desktop dialogs, for a host without a display or for tests that answer them.
    void setDialogs (std::unique_ptr<PresetDialogs> dialogs);

    // Menu texts are cut to this many characters: a long file name must not make the menu wider than the screen.
    static constexpr int maxMenuTextLength = 64;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;

    juce::PopupMenu buildFolderMenu (const juce::File& folder, std::vector<juce::String>& chain);
    void updateName();
    void openMenu();
    void step (int direction);
    void loadPresetFile (const juce::File& file);

    void addNew();
    void saveAsChosen (const juce::File& chosen);
    void writeNewPreset (const juce::File& target);
    void overwrite();
    void overwriteAnswered (const juce::File& file);
    void askToReplace (const juce::File& file, const juce::String& verb,
                       void (PresetComponentSimple::*onYes) (const juce::File&));
    void revealFolder();
    void initialize();

    bool writePresetFile (const juce::File& target, bool withVersion);
    juce::File currentPresetFile() const;
    juce::PopupMenu::Item command (const juce::String& text, const Icon& icon, void (PresetComponentSimple::*action)());

    PresetService& presetService;
    TextButtonMultiLines nameButton { "No Preset Selected" };
    juce::DrawableButton previousButton { "Previous", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton nextButton { "Next", juce::DrawableButton::ImageOnButtonBackground };
    juce::ComboBox presetMenuBox;
    std::unique_ptr<PresetDialogs> dialogs;
    int nextItemId = 1;  // never reset: every item and folder of every menu build gets a new ID
    std::atomic<bool> refreshPending { true };  // a host may replace the tree on its own thread
    juce::String shownPresetPath;  // the path the name was last computed from
    juce::Component* parentForDialogs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponentSimple)
};
