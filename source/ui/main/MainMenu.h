#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/main/UserSettings.h"

#include <functional>

class DesktopOpener;

// The burger button's menu: help links, the support mail, "Default Size", the About overlay, the shortcuts
// box and the palette sub-menu. Building the menu and performing its result are apart so that each can be
// checked on its own; what a result does goes through the actions the main window hands in.
namespace MainMenu
{
enum ItemId
{
    userGuide = 100,
    youTube = 101,
    emailSupport = 102,
    defaultSize = 103,
    settings = 104,
    shortcuts = 105
};

// Palette items carry the palette index + 1 (1 .. 5).
constexpr int firstPaletteId = 1;

constexpr int standardItemHeight = 40;

struct Actions
{
    std::function<void (const juce::URL&)> openLink;  // the two web pages and the support mail
    std::function<juce::String()> supportReport;      // the mail's body
    std::function<void()> restoreDefaultSize;
    std::function<void()> showAbout;
    std::function<void()> showShortcuts;
    std::function<void (int paletteIndex)> choosePalette;  // 0 .. 4
};

// What the main window owns: the menu of one window with its settings file and actions. Building it applies
// the stored palette; a stored value that is not one of the five palettes (a menu ID among them) does
// nothing at all. A palette chosen in the menu is applied and stored at once, then handed to the window's
// own choosePalette action (repaint, colours copied into components).
class Controller
{
public:
    Controller (juce::Component& window, juce::LookAndFeel& lookAndFeel, std::function<bool()> isDefaultSize,
                Actions actions);

    juce::PopupMenu buildMenu();

    // The burger button's click: the menu at the mouse position, its result performed while the window lives.
    void show();

    bool perform (int result);

    UserSettings& getSettings() noexcept { return settings; }

private:
    juce::Component& window;
    juce::LookAndFeel& lookAndFeel;
    std::function<bool()> isDefaultSize;
    Actions actions;
    UserSettings settings;
};

// The menu, drawn by the given look-and-feel. The palette of storedPaletteIndex is ticked (none when it is
// not one of the five); "Default Size" is enabled only when the editor is not at its default size.
juce::PopupMenu build (int storedPaletteIndex, bool isDefaultSize, juce::LookAndFeel& lookAndFeel);

// Performs a menu result: 100 .. 105 run their command, 1 .. 5 choose palette 0 .. 4, anything else
// (0 for a dismissed menu) does nothing. Returns whether an action ran. This is only for menu results: the
// palette stored in the settings file is applied by UserSettings::applyStoredPalette, never through here.
bool perform (int result, const Actions& actions);

// Shows the menu at the mouse position; onResult receives the result unless owner has gone by then.
void showAsync (juce::PopupMenu menu, juce::Component& owner, std::function<void (int)> onResult);

// The mail link of "Email to Support": subject "Orvanel Delay Support", the report as body.
juce::URL supportMail (const juce::String& report);

juce::String shortcutsText();

// The "Shortcuts" information box, over the top-level window of the given component.
void showShortcutsBox (juce::Component* associated);

// The actions that need only where the window sits: links and mail through the desktop's opener, the
// report of the enclosing editor's instance, "Default Size" on the enclosing editor and the shortcuts box
// over the window. The caller adds showAbout and choosePalette.
Actions standardActions (juce::Component& window, DesktopOpener& opener);
} // namespace MainMenu
