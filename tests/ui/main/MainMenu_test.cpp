/*
 * Tests the burger menu: MainMenu::build lays out six commands, separators and a Palette sub-menu
 * with the stored palette ticked. MainMenu::perform maps a chosen item ID onto one callback of an
 * Actions bundle and returns whether any ran. MainMenu::Controller ties these to a window, a
 * look-and-feel and a callback saying whether the editor is at its default size; it applies the
 * stored palette when created and writes a newly chosen palette to the settings file at once. A
 * Recorder stands in for the Actions so each test sees which callback ran and with what, and
 * ShownMenuTest opens the real popup and drives it with key presses.
 */
#include "ui/main/MainMenu.h"

#include "ui/controls/LookAndFeelCustom.h"
#include "ui/main/Links.h"
#include "ui/main/ScopedPalette.h"
#include "ui/main/StoredSettings.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One menu entry flattened into plain fields so whole menus compare as vectors; subMenu only
// records whether a sub-menu is attached.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked, separator, subMenu;
};

// The iterator is built without recursive search, so this lists the top level only; the palette
// items are reached through paletteMenuOf.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.isSeparator, i.subMenu != nullptr });
    }
    return items;
}

// Returns the sub-menu of the first top-level item titled "Palette", or nullptr when there is
// none; the pointer lives inside the menu passed in, which must outlive it.
const juce::PopupMenu* paletteMenuOf (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == "Palette")
            return it.getItem().subMenu.get();
    return nullptr;
}

// Records which action a menu result ran, and with what.
struct Recorder
{
    std::vector<juce::String> ran;
    std::vector<juce::URL> links;
    std::vector<int> palettes;

    // Every callback but supportReport captures this, so the Recorder must outlive the Actions it
    // hands out; supportReport returns a fixed body that the mail test looks for.
    MainMenu::Actions actions()
    {
        MainMenu::Actions a;
        a.openLink = [this] (const juce::URL& u) { ran.push_back ("openLink"); links.push_back (u); };
        a.supportReport = [] { return juce::String ("report body"); };
        a.restoreDefaultSize = [this] { ran.push_back ("restoreDefaultSize"); };
        a.showAbout = [this] { ran.push_back ("showAbout"); };
        a.showShortcuts = [this] { ran.push_back ("showShortcuts"); };
        a.choosePalette = [this] (int i) { ran.push_back ("choosePalette"); palettes.push_back (i); };
        return a;
    }
};

class MainMenuTest : public ::testing::Test
{
protected:
    maintest::ScopedHome home;
    maintest::ScopedPalette restorePalette;
    LookAndFeelCustom lookAndFeel;
    juce::Component window;
    Recorder recorder;
    // Read by the controller's callback each time the menu is built, so a test can change it
    // between builds.
    bool defaultSize = true;

    // Each call gets fresh Actions from the fixture's recorder; creating the controller already
    // applies whatever palette the settings file holds.
    std::unique_ptr<MainMenu::Controller> open()
    {
        return std::make_unique<MainMenu::Controller> (window, lookAndFeel, [this] { return defaultSize; },
                                                       recorder.actions());
    }

    juce::File settingsFile() const { return UserSettings::settingsFile(); }

    juce::String storedText() const { return maintest::storedPaletteText (settingsFile()); }

    void writeStored (const juce::String& value) const
    {
        ASSERT_TRUE (maintest::writeStoredPaletteText (settingsFile(), value));
    }
};
} // namespace

TEST_F (MainMenuTest, MenuHoldsTheCommandsThenThePalettes)
{
    const auto menu = MainMenu::build (0, true, lookAndFeel);
    const auto items = itemsOf (menu);
    const std::vector<std::pair<int, const char*>> expected = {
        { 100, "User Guide" }, { 101, "YouTube" },    { 102, "Email to Support" }, { 0, "" },
        { 103, "Default Size" }, { 104, "Settings..." }, { 105, "Shortcuts" },     { 0, "" },
        { 0, "Palette" },
    };
    ASSERT_EQ (items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].first) << i;
        EXPECT_EQ (items[i].text, expected[i].second) << i;
        // Both separators and the Palette item have ID 0; only the empty text tells a separator
        // apart.
        EXPECT_EQ (items[i].separator, expected[i].first == 0 && items[i].text.isEmpty()) << i;
        EXPECT_FALSE (items[i].ticked) << i;
        // At the default size only "Default Size" is greyed out.
        EXPECT_EQ (items[i].enabled, items[i].id != MainMenu::defaultSize || items[i].separator) << i;
    }
    EXPECT_TRUE (items.back().subMenu);
}

TEST_F (MainMenuTest, OnlyTheStoredPaletteIsTicked)
{
    const char* names[] = { "Default (Red)", "Blue", "Pastel 1", "Pastel 2", "Monochromatic" };
    // -1, 5 and 101 lie outside the five palettes, so they tick nothing while the items themselves
    // stay the same.
    for (int stored : { 0, 1, 2, 3, 4, -1, 5, 101 })
    {
        const auto menu = MainMenu::build (stored, true, lookAndFeel);
        const auto* palettes = paletteMenuOf (menu);
        ASSERT_NE (palettes, nullptr);
        const auto items = itemsOf (*palettes);
        ASSERT_EQ (items.size(), 5u);
        for (int i = 0; i < 5; ++i)
        {
            // Palette items use IDs 1 to 5, one above the palette index they tick and choose.
            EXPECT_EQ (items[(size_t) i].id, i + 1);
            EXPECT_EQ (items[(size_t) i].text, names[i]);
            EXPECT_TRUE (items[(size_t) i].enabled);
            EXPECT_EQ (items[(size_t) i].ticked, i == stored) << "stored " << stored << ", item " << i;
        }
    }
}

TEST_F (MainMenuTest, EachResultRunsItsOwnAction)
{
    struct Case
    {
        int result;
        const char* action;  // nullptr: nothing runs
    };
    // IDs just outside both ranges (0, 6, 99, 106) and -1 run nothing and make perform return
    // false.
    const Case cases[] = {
        { 100, "openLink" },           { 101, "openLink" },  { 102, "openLink" }, { 103, "restoreDefaultSize" },
        { 104, "showAbout" },          { 105, "showShortcuts" }, { 1, "choosePalette" }, { 5, "choosePalette" },
        { 0, nullptr },                { -1, nullptr },      { 6, nullptr },      { 99, nullptr },
        { 106, nullptr },
    };
    for (const auto& c : cases)
    {
        // A fresh Recorder per case, so each result's run list starts empty.
        Recorder r;
        const bool ran = MainMenu::perform (c.result, r.actions());
        EXPECT_EQ (ran, c.action != nullptr) << c.result;
        const auto expected = c.action == nullptr ? std::vector<juce::String>() : std::vector<juce::String> { c.action };
        EXPECT_EQ (r.ran, expected) << c.result;
    }
}

TEST_F (MainMenuTest, LinksAndMailGoWhereTheyShould)
{
    for (int id : { 100, 101, 102 })
        MainMenu::perform (id, recorder.actions());
    ASSERT_EQ (recorder.links.size(), 3u);
    // Compared as text: comparing two URLs compares their empty POST data through a null pointer.
    EXPECT_EQ (recorder.links[0].toString (true), Links::userGuide().toString (true));
    EXPECT_EQ (recorder.links[1].toString (true), Links::videos().toString (true));
    const auto mail = recorder.links[2];
    // The third item builds a mail link whose subject and body are query parameters, the body
    // taken from supportReport.
    EXPECT_TRUE (mail.toString (false).startsWith ("mailto:support@"));
    EXPECT_EQ (mail.getParameterValues()[mail.getParameterNames().indexOf ("subject")], "Orvanel Delay Support");
    EXPECT_EQ (mail.getParameterValues()[mail.getParameterNames().indexOf ("body")], "report body");
}

TEST_F (MainMenuTest, PaletteItemsChooseIndexZeroToFour)
{
    for (int id = 1; id <= 5; ++id)
        MainMenu::perform (id, recorder.actions());
    EXPECT_EQ (recorder.palettes, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST_F (MainMenuTest, ChosenPaletteIsWrittenAtOnceAndTheSameChoiceWritesNothing)
{
    auto menu = open();
    // ID 4 is palette index 3, and the file stores that index as text.
    ASSERT_TRUE (menu->perform (4));  // "Pastel 2"
    // No message loop has run: the file is not left to the save delay.
    EXPECT_EQ (storedText(), "3");
    EXPECT_EQ (Palette::primaryColour, juce::Colour (0xFFBC552A));
    EXPECT_EQ (recorder.palettes, std::vector<int> { 3 });  // the window recolours its own copies

    // The modification time is set far back so that any rewrite of the file shows as a changed
    // time.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    ASSERT_TRUE (settingsFile().setLastModificationTime (longAgo));
    // Choosing the palette already stored leaves the file untouched, though choosePalette still
    // runs.
    ASSERT_TRUE (menu->perform (4));
    EXPECT_EQ (settingsFile().getLastModificationTime(), longAgo);
    EXPECT_EQ (recorder.palettes, (std::vector<int> { 3, 3 }));  // still repainted and recoloured

    ASSERT_TRUE (menu->perform (2));
    EXPECT_NE (settingsFile().getLastModificationTime(), longAgo);
    EXPECT_EQ (storedText(), "1");
}

TEST_F (MainMenuTest, ChosenPaletteIsTickedNowAndAfterReopening)
{
    auto menu = open();
    menu->perform (4);
    auto ticked = [] (const juce::PopupMenu& m)
    {
        juce::StringArray t;
        for (const auto& i : itemsOf (*paletteMenuOf (m)))
            if (i.ticked)
                t.add (i.text);
        return t;
    };
    EXPECT_EQ (ticked (menu->buildMenu()), juce::StringArray ("Pastel 2"));
    menu.reset();

    // Empty Actions here: the tick must come from the settings file alone, not from anything the
    // first controller held.
    MainMenu::Controller reopened (window, lookAndFeel, [] { return true; }, {});
    EXPECT_EQ (ticked (reopened.buildMenu()), juce::StringArray ("Pastel 2"));
}

TEST_F (MainMenuTest, OpeningAppliesTheStoredPaletteWithoutRunningAnything)
{
    // Index 2, "Pastel 1"; the colour shows it was applied, and the empty run list shows
    // choosePalette was not called for it.
    writeStored ("2");
    auto menu = open();
    EXPECT_EQ (Palette::primaryColour, juce::Colour (0xFF986826));
    EXPECT_TRUE (recorder.ran.empty());
}

// A settings file that holds a menu command's number (or any other value that is not a palette) opens no
// link, composes no mail and shows no box: nothing happens and nothing is written.
TEST_F (MainMenuTest, StoredCommandNumberDoesNothingAtOpening)
{
    const auto startColours = maintest::currentColours();
    // Command IDs 100 to 105 and the out-of-range indices 5 and -1; pumpPending lets any deferred
    // work run before the checks.
    for (const char* stored : { "101", "100", "102", "103", "104", "105", "5", "-1" })
    {
        writeStored (stored);
        const auto modified = settingsFile().getLastModificationTime();
        auto menu = open();
        uitest::pumpPending();
        EXPECT_TRUE (recorder.ran.empty()) << stored;
        EXPECT_EQ (maintest::currentColours(), startColours) << stored;
        EXPECT_EQ (storedText(), stored);
        EXPECT_EQ (settingsFile().getLastModificationTime(), modified) << stored;
    }
}

TEST_F (MainMenuTest, DefaultSizeFollowsTheEditorsScale)
{
    auto menu = open();
    auto defaultSizeEnabled = [&menu]
    {
        for (const auto& i : itemsOf (menu->buildMenu()))
            if (i.id == MainMenu::defaultSize)
                return i.enabled;
        return false;
    };
    // The fixture starts with defaultSize true, so the item is greyed; buildMenu asks the callback
    // again on each call and picks up the change.
    EXPECT_FALSE (defaultSizeEnabled());
    defaultSize = false;
    EXPECT_TRUE (defaultSizeEnabled());
}

TEST_F (MainMenuTest, ShortcutsText)
{
    EXPECT_EQ (MainMenu::shortcutsText(),
               "[Ctrl-drag] parameter fine-tuning\n[Double-click] reset parameter value\n"
               "[Ctrl-Alt-click] Parameter Lock\n\nThe DAW Undo/Redo commands work on the plugin parameters, too");
}

namespace
{
// The menu as the burger button opens it, driven by its keys.
class ShownMenuTest : public MainMenuTest
{
protected:
    void SetUp() override
    {
        if (! uitest::hasDisplay())
            GTEST_SKIP() << "the menu opens as a window of its own";
    }

    juce::Component* shownMenu() const { return juce::Component::getCurrentlyModalComponent(); }

    // Sends keys straight to the menu window's keyPressed instead of through the desktop, so no
    // keyboard focus is needed.
    void press (juce::Component& menuWindow, int keyCode, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            menuWindow.keyPressed (juce::KeyPress (keyCode));
    }

    // Dismisses and pumps so no menu window is left on the desktop for the next test.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpPending();
    }
};
} // namespace

TEST_F (ShownMenuTest, OpensInTheEditorsLookAndFeelAndRunsTheChosenItem)
{
    auto menu = open();
    menu->show();
    auto* shown = shownMenu();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (&shown->getLookAndFeel(), &lookAndFeel);
    uitest::snapshot (*shown, "main-menu");

    // Down from the top: "User Guide", "YouTube", "Email to Support", then "Settings...", skipping the
    // separator and the greyed "Default Size".
    press (*shown, juce::KeyPress::downKey, 4);
    press (*shown, juce::KeyPress::returnKey);
    EXPECT_TRUE (uitest::pumpUntil ([this] { return ! recorder.ran.empty(); }));
    // "Settings..." runs showAbout, as the result table above also records for 104.
    EXPECT_EQ (recorder.ran, std::vector<juce::String> { "showAbout" });
}

TEST_F (ShownMenuTest, PaletteSubMenuShowsTheTick)
{
    writeStored ("3");
    auto menu = open();
    menu->show();
    auto* shown = shownMenu();
    ASSERT_NE (shown, nullptr);
    press (*shown, juce::KeyPress::upKey);  // wraps round to "Palette", the last item
    press (*shown, juce::KeyPress::rightKey);
    // After the right key the sub-menu is the modal component in turn.
    auto* sub = shownMenu();
    ASSERT_NE (sub, nullptr);
    uitest::snapshot (*sub, "main-menu-palettes");

    // The sub-menu opens on its first item; down three times is "Pastel 2".
    press (*sub, juce::KeyPress::downKey, 3);
    press (*sub, juce::KeyPress::returnKey);
    EXPECT_TRUE (uitest::pumpUntil ([this] { return ! recorder.palettes.empty(); }));
    EXPECT_EQ (recorder.palettes, std::vector<int> { 3 });
}

TEST_F (ShownMenuTest, DismissingChangesAndWritesNothing)
{
    auto menu = open();
    menu->show();
    auto* shown = shownMenu();
    ASSERT_NE (shown, nullptr);
    press (*shown, juce::KeyPress::escapeKey);
    EXPECT_TRUE (uitest::pumpUntil ([this] { return shownMenu() == nullptr; }));
    uitest::pumpPending();
    EXPECT_TRUE (recorder.ran.empty());
    // Opening reads the stored palette without creating the settings file, and dismissing writes
    // none either.
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (ShownMenuTest, ResultAfterTheWindowHasGoneDoesNothing)
{
    auto gone = std::make_unique<juce::Component>();
    MainMenu::Controller menu (*gone, lookAndFeel, [] { return true; }, recorder.actions());
    menu.show();
    auto* shown = shownMenu();
    ASSERT_NE (shown, nullptr);
    // The window is deleted while its menu is still open; the result that follows must find it
    // gone and run nothing.
    gone.reset();
    press (*shown, juce::KeyPress::downKey);
    press (*shown, juce::KeyPress::returnKey);
    uitest::pumpUntil ([this] { return shownMenu() == nullptr; });
    uitest::pumpPending();
    EXPECT_TRUE (recorder.ran.empty());
}
