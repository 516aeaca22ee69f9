#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetComponentSimple.h"
#include "ui/controls/ComboBoxWrapperAnimated.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/Oscilloscope.h"
#include "ui/controls/ToggleControl.h"
#include "ui/main/AboutButton.h"
#include "ui/main/DesktopOpener.h"
#include "ui/main/KeyFocusReturn.h"
#include "ui/main/LockSections.h"
#include "ui/main/MainMenu.h"
#include "ui/main/MainPanel.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/SharedLookAndFeel.h"
#include "ui/modulation/LFOpanel.h"
#include "ui/modulation/StandardSourceEditors.h"

#include <array>
#include <memory>
#include <vector>

class ProcessorObj;

// The editor's top-level component, laid out at 820 x 620 and scaled as a whole by the editor shell. It builds
// and places every part of the interface, turns the source selector's buttons into drag sources, shows the
// parameter-lock masks while Ctrl and Alt are held, outlines locked sections, runs the Undo and Redo commands
// and the 16 ms refresh of everything that moves. It takes the keyboard focus back whenever a text edit
// leaves it nowhere (KeyFocusReturn), so Undo and Redo keep reaching their commands without a click.
// Message thread only.
class MainWindow : public juce::Component,
                   public juce::DragAndDropContainer,
                   public juce::ApplicationCommandTarget,
                   public juce::Timer,
                   private MainPanel::Owner
{
public:
    enum CommandIds
    {
        undoCommand = 1,
        redoCommand = 2
    };

    static constexpr int refreshIntervalMs = 16;
    static constexpr const char* dragSourceName = "LFO_dragMe";

    // The modulation panel's three source editors come from the factories (a placeholder for an empty one).
    explicit MainWindow (ProcessorObj&, const SourceEditorFactories& editors = standardSourceEditors());
    ~MainWindow() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    // Whether the person holds a parameter's control or a press on any of this window's components.
    bool isPersonHoldingAControl() const;

    // The 16 ms refresh: moving knobs, meters, indicators, and the reload after a preset load or state restore.
    void timerCallback() override;

    // Parameter locks: the flags from the lock list, the masks shown or hidden, the sections' ID lists.
    void updateBypassPanels();
    void addRemoveMaskPanels (bool show) override;
    void setupBypassParametersIDs();

    // The lock flags of the nineteen sections as they are now.
    std::array<bool, LockSections::numSections> sectionLockFlags() const;

    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    LookAndFeelCustom& getEditorLookAndFeel() noexcept { return lookAndFeel.get(); }

    ProcessorObj& processor;

private:
    // The editor's look-and-feel is one object for every open window, and it is the framework default while
    // any window is open; it is declared before the children so that none of them outlives it.
    SharedLookAndFeel lookAndFeel;

public:
    juce::TooltipWindow tooltipWindow;
    InfoLine infoLine;
    MainPanel mainPanel;
    LFOpanel lfoPanel;
    std::unique_ptr<ComboBoxWrapperAnimated> lfoSelector;
    PresetComponentSimple presetBar;
    Oscilloscope oscilloscope;
    AboutButton aboutButton;
    std::unique_ptr<ToggleControl> burgerButton;

private:
    juce::SharedResourcePointer<DesktopOpener> desktopOpener;

public:
    // The burger button's menu with the settings file; it applies the stored palette when it is built.
    MainMenu::Controller menu;

private:
    MainMenu::Actions menuActions();
    void makeSelectorDragSources();
    void refreshCopiedColours();
    void reloadVisibleEditors();
    void repaintMovingParts();
    void showSelectorLockMarks();
    bool aboutIsShown() const;
    static void strokeLockOutline (juce::Graphics&, juce::Rectangle<int>);

    juce::ApplicationCommandManager commandManager;
    KeyFocusReturn keyFocusReturn { *this };
    // The main panel's knobs that take a source, found once: the refresh asks each whether its overlay moved.
    std::vector<ParamPanel*> modulatableKnobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
