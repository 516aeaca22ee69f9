/*
 * Builds the editor's main menu, shows it asynchronously and turns the chosen item ID into a call
 * of one of the Actions callbacks. Controller ties this to one window: it builds the menu from the
 * stored palette and the size state, and saves palette choices in its settings before running the
 * window's own action. standardActions fills the other callbacks, finding the editor from the
 * window each time one is called.
 */
#include "ui/main/MainMenu.h"

#include "core/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/main/DesktopOpener.h"
#include "ui/main/Links.h"
#include "ui/main/Palettes.h"
#include "ui/main/SupportReport.h"

namespace MainMenu
{
// Palette items get IDs from firstPaletteId upward in the order of Palettes::names, and only the
// stored index gets the tick; an index outside that range ticks none.
juce::PopupMenu build (int storedPaletteIndex, bool isDefaultSize, juce::LookAndFeel& lookAndFeel)
{
    juce::PopupMenu palettes;
    palettes.setLookAndFeel (&lookAndFeel);
    const auto names = Palettes::names();
    for (int i = 0; i < names.size(); ++i)
        palettes.addItem (firstPaletteId + i, names[i], true, i == storedPaletteIndex);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (userGuide, "User Guide");
    menu.addItem (youTube, "YouTube");
    menu.addItem (emailSupport, "Email to Support");
    menu.addSeparator();
    menu.addItem (defaultSize, "Default Size", ! isDefaultSize);
    menu.addItem (settings, "Settings...");
    menu.addItem (shortcuts, "Shortcuts");
    menu.addSeparator();
    menu.addSubMenu ("Palette", palettes);
    return menu;
}

namespace
{
// Calls an action only when it is set; the result tells perform whether anything ran, so an unset
// action reads as not handled.
template <typename Action, typename... Args>
bool run (const Action& action, const Args&... args)
{
    if (action == nullptr)
        return false;
    action (args...);
    return true;
}
} // namespace

bool perform (int result, const Actions& actions)
{
    switch (result)
    {
        case userGuide: return run (actions.openLink, Links::userGuide());
        case youTube: return run (actions.openLink, Links::videos());
        case emailSupport:
            // With no supportReport action the mail link is still built, from an empty report.
            return run (actions.openLink,
                        supportMail (actions.supportReport != nullptr ? actions.supportReport() : juce::String()));
        case defaultSize: return run (actions.restoreDefaultSize);
        case settings: return run (actions.showAbout);
        case shortcuts: return run (actions.showShortcuts);
        default: break;
    }

    // Palette results are tried only after the fixed IDs: firstPaletteId + 2 chooses palette 2,
    // and any result outside the palette range returns false.
    if (result >= firstPaletteId && result < firstPaletteId + Palettes::count)
        return run (actions.choosePalette, result - firstPaletteId);

    return false;
}

void showAsync (juce::PopupMenu menu, juce::Component& owner, std::function<void (int)> onResult)
{
    // The menu outlives this call; the safe pointer drops the result when the owner is deleted
    // before the user picks.
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    menu.showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (standardItemHeight),
                        [safeOwner, onResult = std::move (onResult)] (int result)
                        {
                            if (safeOwner != nullptr && onResult != nullptr)
                                onResult (result);
                        });
}

juce::URL supportMail (const juce::String& report)
{
    return SupportReport::mailLink (SupportReport::subject(), report);
}

juce::String shortcutsText()
{
    return "[Ctrl-drag] parameter fine-tuning\n"
           "[Double-click] reset parameter value\n"
           "[Ctrl-Alt-click] Parameter Lock\n"
           "\n"
           "The DAW Undo/Redo commands work on the plugin parameters, too";
}

void showShortcutsBox (juce::Component* associated)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withTitle (TRANS ("Shortcuts"))
                       .withMessage (shortcutsText())
                       .withButton (TRANS ("OK"));
    if (associated != nullptr)
        options = options.withAssociatedComponent (associated->getTopLevelComponent());
    juce::NativeMessageBox::showAsync (options, nullptr);
}

Controller::Controller (juce::Component& w, juce::LookAndFeel& lf, std::function<bool()> defaultSize,
                        Actions windowActions)
    : window (w), lookAndFeel (lf), isDefaultSize (std::move (defaultSize)), actions (std::move (windowActions))
{
    // The stored palette is applied as soon as the controller exists, before any menu is shown.
    settings.applyStoredPalette();
}

juce::PopupMenu Controller::buildMenu()
{
    // Without an isDefaultSize callback the size counts as default, so Default Size is shown
    // disabled.
    return build (settings.getPaletteIndex(), isDefaultSize == nullptr || isDefaultSize(), lookAndFeel);
}

void Controller::show()
{
    // The callback captures this, so the controller must outlive the menu; showAsync guards only
    // the window.
    showAsync (buildMenu(), window, [this] (int result) { perform (result); });
}

bool Controller::perform (int result)
{
    // A copy of the actions with choosePalette always set, so a palette result always counts as
    // handled: settings stores the choice first, then the window's own choosePalette runs if it
    // has one.
    auto withSettings = actions;
    withSettings.choosePalette = [this] (int index)
    {
        settings.choosePalette (index);
        if (actions.choosePalette != nullptr)
            actions.choosePalette (index);
    };
    return MainMenu::perform (result, withSettings);
}

Actions standardActions (juce::Component& window, DesktopOpener& opener)
{
    juce::Component::SafePointer<juce::Component> safeWindow (&window);
    Actions a;
    a.openLink = [&opener] (const juce::URL& link) { opener.openLink (link); };
    a.supportReport = [safeWindow]
    {
        // Each call looks the editor up again; when the window is gone or has no enclosing editor,
        // the report is built from an empty session.
        auto* editor = safeWindow != nullptr ? OrvanelAudioProcessorEditor::enclosing (*safeWindow) : nullptr;
        if (editor == nullptr)
            return SupportReport::build ({});
        return SupportReport::build (SupportReport::sessionOf (editor->getPluginProcessor(), editor->getScale()));
    };
    a.restoreDefaultSize = [safeWindow]
    {
        if (safeWindow != nullptr)
            if (auto* editor = OrvanelAudioProcessorEditor::enclosing (*safeWindow))
                editor->restoreDefaultSize();
    };
    a.showShortcuts = [safeWindow] { showShortcutsBox (safeWindow.getComponent()); };
    return a;
}
} // namespace MainMenu
