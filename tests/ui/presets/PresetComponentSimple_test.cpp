#include "presets/PresetComponentSimple.h"
#include "presets/PresetIcons.h"

#include "core/ParameterTable.h"
#include "support/PlainValue.h"
#include "support/TestProcessorBase.h"
#include "support/FifoWatchdog.h"
#include "support/UnprivilegedFileAccess.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace
{
// The plug-in's parameter tree with the eight source trees, on one undo manager, as the bridge holds it.
class TreeHolder : public TestProcessorBase
{
public:
    TreeHolder() : apvts (*this, &undo, "Orvanel", createParameterLayout())
    {
        for (int n = 1; n <= 8; ++n)
            apvts.state.appendChild (juce::ValueTree ("LFO_" + juce::String (n)).setProperty ("NumSteps", 16, nullptr),
                                     nullptr);
    }

    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState apvts;
};

// Dialogs that only record what was asked; the test answers later, possibly after the bar is gone.
struct DialogLog
{
    struct Question
    {
        juce::String title, message;
        std::function<void (bool)> answer;
    };
    struct Warning
    {
        juce::String title, message;
    };

    std::vector<std::pair<juce::File, std::function<void (const juce::File&)>>> saves;
    std::vector<Question> questions;
    std::vector<Warning> warnings;
    std::vector<juce::File> reveals;
};

struct RecordingDialogs : PresetDialogs
{
    explicit RecordingDialogs (std::shared_ptr<DialogLog> l) : log (std::move (l)) {}

    void chooseFileToSave (const juce::File& initial, const juce::String&,
                           std::function<void (const juce::File&)> onChosen) override
    {
        log->saves.emplace_back (initial, std::move (onChosen));
    }
    void askYesNo (const juce::String& title, const juce::String& message, std::function<void (bool)> onAnswer) override
    {
        log->questions.push_back ({ title, message, std::move (onAnswer) });
    }
    void warn (const juce::String& title, const juce::String& message) override { log->warnings.push_back ({ title, message }); }
    void reveal (const juce::File& f) override { log->reveals.push_back (f); }

    std::shared_ptr<DialogLog> log;
};

class PresetBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Under the test program's own HOME, unique per test.
        base = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                   .getChildFile ("preset-bar-" + juce::Uuid().toDashedString());
        root = base.getChildFile ("Orvanel");
        user = root.getChildFile ("User");
    }

    void TearDown() override
    {
        bar.reset();
        service.reset();
        base.deleteRecursively();
    }

    // Builds the service and the bar on what is on disk now.
    void makeBar (bool recordDialogs = true)
    {
        service = std::make_unique<PresetService> (holder.apvts, root);
        service->showWarning = [this] (const juce::String& t, const juce::String& m) { log->warnings.push_back ({ t, m }); };
        bar = std::make_unique<PresetComponentSimple> (*service, nullptr);
        if (recordDialogs)
            bar->setDialogs (std::make_unique<RecordingDialogs> (log));
        bar->setSize (348, 50);
    }

    juce::File writePreset (const juce::String& relativePath, float inputGain = 0.0f)
    {
        auto tree = holder.apvts.copyState();
        tree.getChildWithProperty ("id", "InputGain").setProperty ("value", inputGain, nullptr);
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (tree.createXml()->writeTo (file));
        return file;
    }

    template <typename T>
    T* child (const juce::String& name = {})
    {
        for (auto* c : bar->getChildren())
            if (auto* t = dynamic_cast<T*> (c); t != nullptr && (name.isEmpty() || c->getName() == name))
                return t;
        return nullptr;
    }

    PresetComponentSimple::TextButtonMultiLines& nameButton() { return *child<PresetComponentSimple::TextButtonMultiLines>(); }
    juce::PopupMenu& menu() { return *child<juce::ComboBox>()->getRootMenu(); }

    // The name as "first line / second line", after the timer has run.
    juce::String shownName()
    {
        bar->timerCallback();
        return nameButton().getButtonText() + " / " + nameButton().secondLine;
    }

    static juce::String iconKind (const juce::Drawable* d)
    {
        const auto* path = dynamic_cast<const juce::DrawablePath*> (d);
        if (path == nullptr && d != nullptr)
            for (auto* c : d->getChildren())
                if (auto* p = dynamic_cast<const juce::DrawablePath*> (c))
                    path = p;
        if (path == nullptr)
            return d == nullptr ? "" : "?";
        const auto colour = path->getFill().colour;
        if (path->getPath() == PresetIcons::currentMarker().path)
            return colour == Palette::primaryColour ? "*" : "?";
        for (bool holds : { true, false })
            if (path->getPath() == PresetIcons::folder (holds).path)
                return juce::String (colour == PresetIcons::folderColour (true) ? "user" : "other") + (holds ? "+" : "-");
        return "icon";
    }

    // The menu as text: "text#id[icon]{sub-menu}" entries separated by spaces, "-" for a separator.
    static juce::String describe (const juce::PopupMenu& m, bool withIds = true)
    {
        juce::StringArray parts;
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                parts.add ("-");
                continue;
            }
            auto s = item.text;
            if (withIds && item.itemID > 0)
                s << "#" << item.itemID;
            if (const auto kind = iconKind (item.image.get()); kind.isNotEmpty() && kind != "icon")
                s << "[" << kind << "]";
            if (item.subMenu != nullptr)
                s << "{" << describe (*item.subMenu, withIds) << "}";
            parts.add (s);
        }
        return parts.joinIntoString (" ");
    }

    // Runs the action of the menu entry with this text (top level or inside a folder).
    void choose (const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu(), true); it.next();)
            if (it.getItem().text == text && it.getItem().action != nullptr)
            {
                auto action = it.getItem().action;  // the action rebuilds the menu it lives in
                action();
                return;
            }
        ADD_FAILURE() << "no menu entry " << text;
    }

    void press (const juce::String& buttonName) { child<juce::DrawableButton> (buttonName)->onClick(); }

    float inputGain() const { return holder.apvts.getRawParameterValue ("InputGain")->load(); }

    // A change the undo manager records, as a knob drag does.
    void undoableChange (float gain)
    {
        setPlainInRange (holder.apvts, "InputGain", gain);
        holder.apvts.copyState();  // writes the parameter into the tree, on the undo manager
    }

    // The bar on User/Pad.brv (InputGain 3 dB in the file), loaded, then changed to -12 dB with undo.
    juce::File startFromUserPreset()
    {
        const auto pad = writePreset ("User/Pad.brv", 3.0f);
        makeBar();
        EXPECT_TRUE (service->loadPreset (pad));
        bar->loadPresetList();
        undoableChange (-12.0f);
        return pad;
    }

    static double storedGain (const juce::File& preset)
    {
        const auto xml = juce::parseXML (preset);
        const auto* param = xml != nullptr ? xml->getChildByAttribute ("id", "InputGain") : nullptr;
        return param != nullptr ? param->getDoubleAttribute ("value") : std::nan ("");
    }

    uitest::EditorLookAndFeel lookAndFeel;
    TreeHolder holder;
    juce::File base, root, user;
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    std::unique_ptr<PresetService> service;
    std::unique_ptr<PresetComponentSimple> bar;
};
} // namespace

//==============================================================================
TEST_F (PresetBarTest, LayoutOfA600By30Bar)
{
    makeBar();
    bar->setSize (600, 30);
    EXPECT_EQ (child<juce::DrawableButton> ("Previous")->getBounds(), juce::Rectangle<int> (0, 0, 29, 29));
    EXPECT_EQ (child<juce::DrawableButton> ("Next")->getBounds(), juce::Rectangle<int> (570, 0, 29, 29));
    EXPECT_EQ (nameButton().getBounds(), juce::Rectangle<int> (29, 0, 540, 29));
    EXPECT_FALSE (child<juce::ComboBox>()->isVisible());
}

TEST_F (PresetBarTest, NameShowsThePresetOverItsFolder)
{
    const struct
    {
        const char* file;
        const char* expected;
    } cases[] = {
        { nullptr, "No Preset Selected / " },
        { "User/Pad*1.brv", "Pad1 / User" },
        { "Lead.brv", "Lead / ." },
        { "Factory/Keys/Soft Keys.brv", "Soft Keys / Factory/Keys" },
    };
    for (const auto& c : cases)
        if (c.file != nullptr)
            writePreset (c.file);
    makeBar();

    for (const auto& c : cases)
    {
        if (c.file == nullptr)
            service->setCurrentPresetPath ({});
        else
            service->initLoadPreset (root.getChildFile (c.file));
        EXPECT_EQ (shownName(), juce::String (c.expected)) << (c.file != nullptr ? c.file : "none");
    }
}

// A host restoring its project sets the current preset without touching the bar.
TEST_F (PresetBarTest, NameFollowsAHostStateRestore)
{
    const auto pad = writePreset ("User/Pad.brv");
    makeBar();
    EXPECT_EQ (shownName(), "No Preset Selected / ");

    service->initLoadPreset (pad);
    bar->timerCallback();
    EXPECT_EQ (nameButton().getButtonText(), "Pad");
}

TEST_F (PresetBarTest, FreshMenuHoldsTheCommandsOnly)
{
    makeBar();
    EXPECT_EQ (describe (menu()), "Add New Reveal Folder Initialize -");
    for (juce::PopupMenu::MenuItemIterator it (menu()); it.next();)
        if (! it.getItem().isSeparator)
        {
            EXPECT_EQ (it.getItem().itemID, -1);
            EXPECT_NE (it.getItem().image, nullptr) << it.getItem().text;
            EXPECT_FALSE (it.getItem().isTicked);
        }
}

// IDs run on from build to build; presets come before folders; empty folders are left out; a folder's ID
// follows its contents'.
TEST_F (PresetBarTest, MenuListsTheTreeInOrderWithFreshIds)
{
    for (const char* f : { "B.brv", "a.brv", "User/Pad.brv", "User/.hidden.brv", "Factory/Bass.brv",
                           "Factory/Keys/Soft.brv" })
        writePreset (f);
    root.getChildFile ("Empty").createDirectory();
    root.getChildFile ("Notes/readme.txt").create();
    makeBar();
    service->initLoadPreset (root.getChildFile ("Factory/Keys/Soft.brv"));

    // The constructor's build took IDs 1 to 9.
    bar->loadPresetList();
    EXPECT_EQ (describe (menu()),
               "Add New Reveal Folder Initialize - a#10 B#11 Factory#15[other+]{Bass#12 Keys#14[other+]{Soft#13[*]}} "
               "User#18[user-]{.hidden#16 Pad#17}");

    bar->loadPresetList();
    EXPECT_EQ (describe (menu()),
               "Add New Reveal Folder Initialize - a#19 B#20 Factory#24[other+]{Bass#21 Keys#23[other+]{Soft#22[*]}} "
               "User#27[user-]{.hidden#25 Pad#26}");
}

TEST_F (PresetBarTest, HostileSymlinkLoopStillBuildsTheMenu)
{
    writePreset ("Factory/Bass.brv");
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Factory/loop"), true));
    makeBar();
    EXPECT_EQ (describe (menu(), false), "Add New Reveal Folder Initialize - Factory[other-]{Bass}");
}

TEST_F (PresetBarTest, PreviousAndNextStepThroughEveryPresetAndWrap)
{
    for (const char* f : { "b.brv", "A.brv", "User/Pad.brv", "User/.hidden.brv", ".cache/x.brv" })
        writePreset (f);
    makeBar();

    const juce::StringArray expected { "User/Pad.brv", "A.brv", "b.brv", "User/Pad.brv", "b.brv", "A.brv", "User/Pad.brv" };
    const char* presses[] = { "Previous", "Next", "Next", "Next", "Previous", "Previous", "Previous" };
    for (int i = 0; i < expected.size(); ++i)
    {
        press (presses[i]);
        EXPECT_EQ (service->getCurrentPresetPath(), root.getChildFile (expected[i]).getFullPathName()) << "press " << i;
    }
    EXPECT_EQ (service->currentIndex, 2);
    EXPECT_TRUE (log->warnings.empty());
}

// Only regular files are presets: a named pipe and a link to nowhere are passed over both ways, and
// nothing waits on the pipe (opening it for reading would wait for a writer for good).
TEST_F (PresetBarTest, HostileNextAndPreviousPassOverAFifoAndABrokenLink)
{
    const auto a = writePreset ("User/A.brv", 1.0f);
    const auto c = writePreset ("User/C.brv", 3.0f);
    ASSERT_EQ (::mkfifo (user.getChildFile ("B.brv").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (base.getChildFile ("nowhere.brv").createSymbolicLink (user.getChildFile ("Broken.brv"), true));
    FifoWatchdog watchdog (user.getChildFile ("B.brv"));
    makeBar();
    EXPECT_EQ (describe (menu(), false), "Add New Reveal Folder Initialize - User[user-]{A C}");
    ASSERT_TRUE (service->loadPreset (a));

    const std::pair<const char*, juce::File> steps[] = { { "Next", c }, { "Next", a }, { "Previous", c }, { "Previous", a } };
    for (const auto& [button, expected] : steps)
    {
        press (button);
        EXPECT_EQ (service->getCurrentPresetPath(), expected.getFullPathName()) << button;
    }
    EXPECT_NEAR (inputGain(), 1.0f, 1e-4f);
    EXPECT_TRUE (log->warnings.empty());
    EXPECT_FALSE (watchdog.readerSeen());
}

// A preset that cannot be read (as root too: see UnprivilegedFileAccess) is passed over by the arrows
// without a word; chosen from the menu it is reported, and the name shown stays the one before.
TEST_F (PresetBarTest, PresetThatCannotBeReadIsPassedOverOrReported)
{
    const auto a = writePreset ("User/A.brv", 1.0f);
    const auto b = writePreset ("User/B.brv", 2.0f);
    const auto c = writePreset ("User/C.brv", 3.0f);
    ASSERT_EQ (::chmod (b.getFullPathName().toRawUTF8(), 0), 0);
    makeBar();
    ASSERT_TRUE (service->loadPreset (a));
    EXPECT_EQ (shownName(), "A / User");

    UnprivilegedFileAccess asAUser;
    ASSERT_FALSE (UnprivilegedFileAccess::canOpen (b));

    press ("Next");
    EXPECT_EQ (service->getCurrentPresetPath(), c.getFullPathName());
    press ("Previous");
    EXPECT_EQ (service->getCurrentPresetPath(), a.getFullPathName());
    EXPECT_TRUE (log->warnings.empty());

    choose ("B");
    ASSERT_EQ (log->warnings.size(), 1u);
    EXPECT_EQ (log->warnings[0].title, "This preset cannot be read:\n");
    EXPECT_EQ (log->warnings[0].message, b.getFullPathName());
    EXPECT_EQ (service->getCurrentPresetPath(), a.getFullPathName());
    EXPECT_NEAR (inputGain(), 1.0f, 1e-4f);
    EXPECT_EQ (shownName(), "A / User");
}

TEST_F (PresetBarTest, AddNewWritesIntoTheUserFolderAndClearsUndo)
{
    makeBar();
    undoableChange (-6.0f);
    ASSERT_TRUE (holder.undo.canUndo());

    choose ("Add New");
    ASSERT_EQ (log->saves.size(), 1u);
    EXPECT_EQ (log->saves[0].first, user.getChildFile ("Untitled"));
    // Whatever folder the dialog returns, the preset goes into "User"; the extension is added.
    log->saves[0].second (base.getChildFile ("Pad"));

    const auto pad = user.getChildFile ("Pad.brv");
    ASSERT_TRUE (pad.existsAsFile());
    const auto text = pad.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    const auto xml = juce::parseXML (pad);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Orvanel");
    EXPECT_EQ (xml->getStringAttribute ("PRESET_VERSION_ID"), "1.1");
    EXPECT_NEAR (xml->getChildByAttribute ("id", "InputGain")->getDoubleAttribute ("value"), -6.0, 1e-4);

    EXPECT_EQ (service->getCurrentPresetPath(), pad.getFullPathName());
    EXPECT_FALSE (holder.undo.canUndo());
    EXPECT_EQ (holder.apvts.state.getProperty ("PRESET_VERSION_ID").toString(), "1.1");
    EXPECT_EQ (describe (menu(), false), "Add New Overwrite Reveal Folder Initialize - User[user+]{Pad[*]}");
    EXPECT_EQ (shownName(), "Pad / User");
    EXPECT_TRUE (log->warnings.empty());
}

TEST_F (PresetBarTest, SaveDialogNamesThatCannotBeAPresetAreRefused)
{
    makeBar();
    // The framework's dialog returns its folder for an empty name, "." and "..".
    for (const auto& chosen : { user, user.getChildFile ("."), user.getChildFile (".."), user.getChildFile ("   ") })
    {
        log->warnings.clear();
        choose ("Add New");
        log->saves.back().second (chosen);
        ASSERT_EQ (log->warnings.size(), 1u) << chosen.getFullPathName();
        EXPECT_EQ (log->warnings[0].title, "Could not create preset file!");
        EXPECT_EQ (log->warnings[0].message, "Please type a name for the new preset.");
    }

    // A backslash is no separator on Linux, so the dialog hands the name over whole: it is refused, and
    // the warning says what a name cannot hold.
    for (const char* name : { "Pad\\Soft", "\\" })
    {
        log->warnings.clear();
        choose ("Add New");
        log->saves.back().second (user.getChildFile (name));
        ASSERT_EQ (log->warnings.size(), 1u) << name;
        EXPECT_EQ (log->warnings[0].title, "Could not create preset file!");
        EXPECT_EQ (log->warnings[0].message, "A preset name cannot hold any of these characters: / \\");
    }
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles), 0);

    // A cancelled dialog does nothing at all.
    log->warnings.clear();
    choose ("Add New");
    log->saves.back().second (juce::File());
    EXPECT_TRUE (log->warnings.empty());
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
}

TEST_F (PresetBarTest, SavingOverAnExistingPresetAsksFirst)
{
    const auto pad = writePreset ("User/Pad.brv", 3.0f);
    makeBar();
    undoableChange (-9.0f);

    for (bool yes : { false, true })
    {
        choose ("Add New");
        log->saves.back().second (user.getChildFile ("Pad.brv"));
        ASSERT_EQ (log->questions.size(), yes ? 2u : 1u);
        EXPECT_EQ (log->questions.back().title, "\"Pad.brv\"\nalready exists. Do you want to replace it?");
        log->questions.back().answer (yes);
        EXPECT_NEAR (storedGain (pad),
                     yes ? -9.0 : 3.0, 1e-4);
    }
}

// A name the file system cannot hold (more than 255 bytes) is reported with the target's path.
TEST_F (PresetBarTest, HostileLongNameReportsTheFailedWrite)
{
    makeBar();
    const auto name = juce::String::repeatedString ("n", 300);
    choose ("Add New");
    log->saves.back().second (user.getChildFile (name));
    ASSERT_EQ (log->warnings.size(), 1u);
    EXPECT_EQ (log->warnings[0].title, "Could not create preset file!");
    EXPECT_EQ (log->warnings[0].message, user.getChildFile (name + ".brv").getFullPathName());
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
    // Nothing was saved, so the state the host saves does not claim the preset format's version either.
    EXPECT_FALSE (holder.apvts.copyState().hasProperty ("PRESET_VERSION_ID"));
}

TEST_F (PresetBarTest, OverwriteWritesTheCurrentPresetAndKeepsUndo)
{
    const auto pad = startFromUserPreset();

    choose ("Overwrite");
    ASSERT_EQ (log->questions.size(), 1u);
    EXPECT_EQ (log->questions[0].title, "\"Pad.brv\"\nalready exists. Do you want to overwrite it?");
    EXPECT_EQ (log->questions[0].message,
               "Click Yes to overwrite the preset file.\nPlease note that if you click Yes you cannot undo the operation.");
    log->questions[0].answer (true);

    EXPECT_NEAR (storedGain (pad), -12.0, 1e-4);
    EXPECT_FALSE (juce::parseXML (pad)->hasAttribute ("PRESET_VERSION_ID"));
    EXPECT_TRUE (holder.undo.canUndo());
    EXPECT_EQ (service->getCurrentPresetPath(), pad.getFullPathName());
}

TEST_F (PresetBarTest, OverwriteIsOfferedOnlyForAUserPreset)
{
    const auto lead = writePreset ("Lead.brv");
    makeBar();
    service->initLoadPreset (lead);
    bar->loadPresetList();
    EXPECT_EQ (describe (menu(), false), "Add New Reveal Folder Initialize - Lead[*]");
}

// The host may close the editor while the question is open.
TEST_F (PresetBarTest, AnswersArrivingAfterTheBarIsGoneDoNothing)
{
    const auto pad = startFromUserPreset();
    choose ("Overwrite");
    choose ("Add New");
    ASSERT_EQ (log->questions.size(), 1u);
    ASSERT_EQ (log->saves.size(), 1u);

    bar.reset();
    log->questions[0].answer (true);
    log->saves[0].second (user.getChildFile ("Other"));

    EXPECT_NEAR (storedGain (pad), 3.0, 1e-4);
    EXPECT_FALSE (user.getChildFile ("Other.brv").exists());
}

// The question names one file: if another preset became current meanwhile, that one is not overwritten.
TEST_F (PresetBarTest, OverwriteAnswerWritesOnlyTheFileItNamed)
{
    const auto pad = writePreset ("User/Pad.brv", 3.0f);
    const auto keys = writePreset ("User/Keys.brv", 4.0f);
    makeBar();
    ASSERT_TRUE (service->loadPreset (pad));
    bar->loadPresetList();
    choose ("Overwrite");
    service->initLoadPreset (keys);
    undoableChange (-12.0f);
    log->questions[0].answer (true);
    for (const auto& [file, value] : { std::pair { pad, 3.0 }, std::pair { keys, 4.0 } })
        EXPECT_NEAR (storedGain (file), value, 1e-4);
}

TEST_F (PresetBarTest, InitializeRestoresDefaultsAndClearsLocksAndPath)
{
    const auto pad = writePreset ("User/Pad.brv", 3.0f);
    makeBar();
    ASSERT_TRUE (service->loadPreset (pad));
    service->addLockedIds ({ "InputGain", "LFO_2" });
    undoableChange (-20.0f);
    EXPECT_EQ (shownName(), "Pad / User");

    choose ("Initialize");
    EXPECT_NEAR (inputGain(), 0.0f, 1e-4f);
    EXPECT_TRUE (service->getLockedIds().isEmpty());
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
    EXPECT_EQ (service->currentIndex, -1);
    EXPECT_TRUE (holder.undo.canUndo());
    EXPECT_EQ (shownName(), "No Preset Selected / ");
    EXPECT_EQ (describe (menu(), false), "Add New Reveal Folder Initialize - User[user-]{Pad}");
}

TEST_F (PresetBarTest, RevealShowsTheCurrentPresetOrTheCurrentFolder)
{
    const auto soft = writePreset ("Factory/Soft.brv");
    makeBar();
    choose ("Reveal Folder");
    service->initLoadPreset (soft);
    choose ("Reveal Folder");
    ASSERT_EQ (log->reveals.size(), 2u);
    EXPECT_EQ (log->reveals[0], root);
    EXPECT_EQ (log->reveals[1], soft);
}

// Between building the menu and choosing, the file went away: the user is told and nothing changes.
TEST_F (PresetBarTest, PresetGoneBeforeLoadingIsReportedAndNothingChanges)
{
    const auto pad = writePreset ("User/Pad.brv", 3.0f);
    const auto keys = writePreset ("User/Keys.brv", 4.0f);
    makeBar();
    ASSERT_TRUE (service->loadPreset (keys));
    bar->loadPresetList();
    ASSERT_TRUE (pad.deleteFile());

    choose ("Pad");
    ASSERT_EQ (log->warnings.size(), 1u);
    EXPECT_EQ (log->warnings[0].title, "Preset not found");
    EXPECT_TRUE (log->warnings[0].message.contains ("\"Pad\""));
    EXPECT_EQ (service->getCurrentPresetPath(), keys.getFullPathName());
    EXPECT_NEAR (inputGain(), 4.0f, 1e-4f);
    EXPECT_EQ (describe (menu(), false), "Add New Overwrite Reveal Folder Initialize - User[user+]{Keys[*]}");
}

TEST_F (PresetBarTest, ChoosingAPresetLoadsIt)
{
    writePreset ("User/Pad.brv", 5.0f);
    makeBar();
    choose ("Pad");
    EXPECT_NEAR (inputGain(), 5.0f, 1e-4f);
    EXPECT_EQ (shownName(), "Pad / User");
}

TEST_F (PresetBarTest, LongMenuTextsAreCut)
{
    const auto longName = juce::String::repeatedString ("x", 200);
    writePreset ("User/" + longName + ".brv");
    makeBar();
    juce::PopupMenu::MenuItemIterator it (menu(), true);
    juce::String text;
    while (it.next())
        if (it.getItem().text.startsWith ("xxx"))
            text = it.getItem().text;
    EXPECT_EQ (text, juce::String::repeatedString ("x", PresetComponentSimple::maxMenuTextLength - 3) + "...");
}

// Folder names are outside input. The opener is a stand-in found first in PATH that writes its arguments,
// one per line; anything a shell ran from the name would land in the working folder.
TEST_F (PresetBarTest, HostileFolderNameIsRevealedWithoutAShell)
{
    const juce::String folderName = "x $(touch dollar) `touch backquote` \"; touch quote; \" ' && touch amp";
    const auto preset = writePreset (folderName + "/Pad.brv");
    const auto bin = base.getChildFile ("bin"), work = base.getChildFile ("work"), record = base.getChildFile ("argv");
    ASSERT_TRUE (bin.createDirectory());
    ASSERT_TRUE (work.createDirectory());
    const auto stub = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (stub.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName() + ".part'\nmv '"
                                       + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                       false, false, "\n"));
    ASSERT_TRUE (stub.setExecutePermission (true));
    maintest::ScopedEnvironment path ("PATH", bin.getFullPathName() + ":/usr/bin:/bin");
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());

    makeBar (false);
    service->initLoadPreset (preset);
    choose ("Reveal Folder");
    const bool ran = uitest::pumpUntil ([&record] { return record.existsAsFile(); }, 5000);
    previousDirectory.setAsCurrentWorkingDirectory();

    ASSERT_TRUE (ran);
    EXPECT_EQ (record.loadFileAsString(), preset.getParentDirectory().getFullPathName() + "\n");
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

//==============================================================================
namespace
{
const juce::Colour white (0xFFFFFFFF);

// The arrow buttons' ground: the look-and-feel's faint accent over the panel.
juce::Colour buttonGround() { return Palette::panelColour.overlaidWith (Palette::primaryColour.withMultipliedAlpha (0.25f)); }
} // namespace

TEST_F (PresetBarTest, SnapshotShowsTheNameOverItsFolder)
{
    service = nullptr;
    writePreset ("User/Pad*1.brv");
    makeBar();
    service->initLoadPreset (user.getChildFile ("Pad*1.brv"));
    bar->timerCallback();
    uitest::Backdrop backdrop (*bar);
    const auto image = uitest::snapshot (backdrop, "preset-bar-pad", 2.0f);

    // 348 x 50: arrows 49 x 49 at x 0 and x 298, the name button between them, 250 wide.
    for (int x0 : { 0, 298 })
    {
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, x0 + 24, 6, 2.0f), buttonGround(), 3)) << x0;
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, x0 + 1, 1, 2.0f), Palette::panelColour, 3)) << x0;
        EXPECT_GT (uitest::countNear (image, { x0 + 12, 12, 25, 25 }, white, 40, 2.0f), 40) << x0;
    }
    // The name button's rounded ground, left of its text and below its second line.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 60, 24, 2.0f), buttonGround(), 3));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 173, 44, 2.0f), buttonGround(), 3));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 50, 1, 2.0f), Palette::panelColour, 3));
    // Both lines are written: ink in the upper and in the lower half of the middle.
    EXPECT_GT (uitest::countNear (image, { 130, 5, 90, 20 }, white, 60, 2.0f), 20);
    EXPECT_GT (uitest::countNear (image, { 130, 30, 90, 15 }, white, 60, 2.0f), 10);
}

// Names are outside input: characters the embedded face lacks and a 300-character name stay inside the
// name button and leave the arrows as they were.
TEST_F (PresetBarTest, SnapshotsOfUnusualNamesStayInsideTheNameButton)
{
    makeBar();
    uitest::Backdrop backdrop (*bar);
    const auto plain = uitest::snapshot (backdrop, "preset-bar-none", 2.0f);

    const std::pair<const char*, juce::String> cases[] = {
        { "preset-bar-foreign", juce::String::fromUTF8 ("\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93 \xf0\x9f\x8e\xb9 Pad") },
        { "preset-bar-long", juce::String::repeatedString ("Long name ", 30) },
    };
    for (const auto& [snapshotName, name] : cases)
    {
        service->setCurrentPresetPath (user.getChildFile (name + ".brv").getFullPathName());
        bar->timerCallback();
        EXPECT_EQ (nameButton().getButtonText(), name);
        const auto image = uitest::snapshot (backdrop, snapshotName, 2.0f);
        for (int y = 0; y < 50; ++y)
            for (int x : { 0, 10, 20, 30, 40, 48, 298, 310, 320, 330, 340, 347 })
                ASSERT_EQ (uitest::pixelAt (image, x, y, 2.0f), uitest::pixelAt (plain, x, y, 2.0f)) << snapshotName << " " << x << "," << y;
        EXPECT_GT (uitest::countNear (image, { 60, 5, 230, 20 }, white, 60, 2.0f), 20) << snapshotName;
    }
}

// The menu's rows as the look-and-feel draws them at the bar's item height (the hidden box's height).
TEST_F (PresetBarTest, SnapshotOfTheMenuRowsShowsTheIcons)
{
    writePreset ("User/Pad.brv");
    writePreset ("Factory/Bass.brv");
    makeBar();
    service->initLoadPreset (user.getChildFile ("Pad.brv"));
    bar->loadPresetList();

    std::vector<std::pair<const juce::PopupMenu::Item*, int>> rows;
    const int rowHeight = child<juce::ComboBox>()->getHeight(), width = 240;
    int y = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu(), true); it.next();)
    {
        rows.emplace_back (&it.getItem(), y);
        y += it.getItem().isSeparator ? 10 : rowHeight;
    }
    auto& lf = lookAndFeel.lookAndFeel;
    uitest::Canvas sheet (width, y, [&] (juce::Graphics& g)
    {
        lf.drawPopupMenuBackground (g, width, y);
        for (const auto& [item, top] : rows)
            lf.drawPopupMenuItem (g, { 0, top, width, item->isSeparator ? 10 : rowHeight }, item->isSeparator, true,
                                  item->text == "Overwrite", false, item->subMenu != nullptr, item->text, {},
                                  item->image.get(), nullptr);
    });
    const auto image = uitest::snapshot (sheet, "preset-menu-rows", 2.0f);

    // Icons sit in the left column: the folder of the current preset in the accent, the other in the text colour.
    const auto iconColumn = [rowHeight] (int top) { return juce::Rectangle<int> (13, top + 13, 36, rowHeight - 26); };
    for (const auto& [item, top] : rows)
    {
        // The highlighted row's pale icon is not told apart from its ground by a colour count.
        if (item->isSeparator || item->image == nullptr || item->text == "Overwrite")
            continue;
        const bool accent = item->text == "User" || item->text == "Pad";
        const auto ink = accent ? Palette::primaryColour : Palette::secondaryColour;
        EXPECT_GT (uitest::countNear (image, iconColumn (top), ink, 40, 2.0f), 30) << item->text;
    }
}

// A click on the name rebuilds the menu and opens it under the name button.
TEST_F (PresetBarTest, ClickingTheNameOpensTheMenu)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "needs a display";

    writePreset ("User/Pad.brv");
    makeBar();
    uitest::Backdrop window (*bar);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setTopLeftPosition (100, 100);
    window.setVisible (true);
    writePreset ("User/Keys.brv");  // after the last build: the click must list it

    nameButton().triggerClick();
    auto popup = [&]() -> juce::Component*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &window && c->isShowing())
                return c;
        return nullptr;
    };
    ASSERT_TRUE (uitest::pumpUntil ([&] { return popup() != nullptr; }, 3000));
    auto* menuWindow = popup();
    EXPECT_GE (menuWindow->getScreenBounds().getY(), nameButton().getScreenBounds().getY());
    EXPECT_GE (menuWindow->getWidth(), nameButton().getWidth());
    uitest::snapshot (*menuWindow, "preset-menu-open");
    EXPECT_EQ (describe (menu(), false), "Add New Reveal Folder Initialize - User[user-]{Keys Pad}");

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return popup() == nullptr; }, 3000));
    window.removeFromDesktop();
}

namespace
{
template <typename T>
T* findInside (juce::Component& parent, const std::function<bool (T&)>& accept = [] (T&) { return true; })
{
    for (auto* c : parent.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (c); t != nullptr && accept (*t))
            return t;
        if (auto* found = findInside<T> (*c, accept))
            return found;
    }
    return nullptr;
}
} // namespace

// On Linux the save dialog is the framework's own, inside the editor's window: the native ones start zenity
// or kdialog, which change the host's working folder and environment. A typed name gets the extension.
TEST_F (PresetBarTest, SaveDialogIsTheFrameworksOwnAndItsNameIsSaved)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "needs a display";

    makeBar (false);
    uitest::Backdrop window (*bar);
    window.setSize (820, 620);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    choose ("Add New");
    juce::FileChooserDialogBox* dialog = nullptr;
    ASSERT_TRUE (uitest::pumpUntil ([&] { return (dialog = findInside<juce::FileChooserDialogBox> (window)) != nullptr; }, 3000));
    EXPECT_TRUE (window.getLocalBounds().contains (dialog->getBounds()));
    uitest::snapshot (window, "preset-save-dialog");

    auto* browser = findInside<juce::FileBrowserComponent> (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), user);
    browser->setFileName ("Pad");
    auto* save = findInside<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE (save, nullptr);
    save->triggerClick();

    EXPECT_TRUE (uitest::pumpUntil ([&] { return user.getChildFile ("Pad.brv").existsAsFile(); }, 3000));
    EXPECT_EQ (service->getCurrentPresetPath(), user.getChildFile ("Pad.brv").getFullPathName());
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
    window.removeFromDesktop();
}
