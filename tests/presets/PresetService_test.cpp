/*
 * Exercises PresetService on a real folder tree under a temporary HOME: the presets tree, making a
 * file current without applying it, loading with locks, refusal warnings, initialize with undo,
 * the lock list, symbolic links, and two thread races. Each test gets a fresh TreeHolder, whose
 * parameter state also holds eight source trees. HOME is switched before the service is built, and
 * the service then creates its root and User folders beneath it. Warnings and load notifications
 * reach the fixture through the service's two hooks. Tear-down destroys the service before the
 * holder it was built on, then restores HOME.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <sys/stat.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/PlainValue.h"
#include "support/TestProcessorBase.h"
#include "support/FifoWatchdog.h"
#include "support/UnprivilegedFileAccess.h"
#include "support/MessagePump.h"
#include "support/ScratchFolder.h"

#include "core/ParameterTable.h"
#include "core/PluginProcessor.h"
#include "core/ProcessorTestSupport.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"

namespace
{
// A minimal processor that holds the plug-in's parameter tree the way the bridge does, with the eight source
// trees "LFO_1".."LFO_8" appended (each with one property and one child, so deep copies show).
class TreeHolder : public TestProcessorBase
{
public:
    // The state tree gets the undo manager, so edits made through it can be undone. Every source
    // starts with NumSteps 16 and a Points child; writePreset sets 32, so a reloaded source can be
    // told from one that was kept.
    TreeHolder() : apvts (*this, &undo, "Orvanel", createParameterLayout())
    {
        for (int n = 1; n <= 8; ++n)
        {
            juce::ValueTree source ("LFO_" + juce::String (n));
            source.setProperty ("NumSteps", 16, nullptr);
            source.appendChild (juce::ValueTree ("Points").setProperty ("WTpoints", "0,0;1,1;", nullptr), nullptr);
            apvts.state.appendChild (source, nullptr);
        }
    }



    // Declared before apvts, so it is constructed before apvts takes its address and is destroyed
    // after it.
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState apvts;
};

// One call of the service's showWarning hook: the title and message as received.
struct Warning
{
    juce::String title, message;
};

// HOME points at a fresh temporary folder for every test; the service is built on a fresh tree.
class PresetServiceTest : public ::testing::Test
{
protected:
    // HOME must point at the fresh folder before the service is built, because the preset root is
    // worked out from HOME.
    void SetUp() override
    {
        // Inside the program's own scratch folder, under a name no other process holds.
        home = juce::File (juce::String (testsupport::freshScratchFolder ("presets-home-")));
        // An ASSERT failure in SetUp skips the test body, so no test runs against a missing home.
        ASSERT_TRUE (home.isDirectory()) << "no scratch folder under " << testsupport::scratchBase();

        // When HOME was unset, oldHome stays empty and tear-down sets HOME to an empty string.
        if (const char* old = std::getenv ("HOME"))
            oldHome = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        holder = std::make_unique<TreeHolder>();
        service = std::make_unique<PresetService> (holder->apvts);
        // Warnings are kept in the order they arrive; loadedCallbacks counts completed loads.
        service->showWarning = [this] (const juce::String& t, const juce::String& m) { warnings.push_back ({ t, m }); };
        service->onPresetLoaded = [this] { ++loadedCallbacks; };
        // The root the service is expected to use under the temporary HOME: Documents, then a
        // vendor folder, then a product folder.
        root = home.getChildFile ("Documents").getChildFile ("Brellvane Audio").getChildFile ("Orvanel");
    }

    void TearDown() override
    {
        // The service goes first, since it was built on the holder's apvts.
        service.reset();
        holder.reset();
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        // With false, symbolic links that tests create inside home are deleted as links and their
        // targets are not walked.
        home.deleteRecursively (false);
    }

    float value (const juce::String& id) const { return holder->apvts.getRawParameterValue (id)->load(); }

    void setValue (const juce::String& id, float plain) { setPlainInRange (holder->apvts, id, plain); }

    juce::ValueTree liveSource (int n) const { return holder->apvts.state.getChildWithName ("LFO_" + juce::String (n)); }

    // A preset as the plug-in writes one: the live tree with some values changed, in the default XML format.
    juce::File writePreset (const juce::File& file, std::initializer_list<std::pair<const char*, float>> values,
                            bool withSource3 = true, const char* rootTag = "Orvanel")
    {
        // Starts from a copy of the live tree. It then sets the value of each listed PARAM, sets
        // NumSteps to 32 on every source, may drop LFO_3, and renames the root tag so a document
        // from another product can be made.
        auto tree = holder->apvts.copyState();
        for (auto [id, v] : values)
            tree.getChildWithProperty ("id", id).setProperty ("value", v, nullptr);
        for (int n = 1; n <= 8; ++n)
            tree.getChildWithName ("LFO_" + juce::String (n)).setProperty ("NumSteps", 32, nullptr);
        if (! withSource3)
            tree.removeChild (tree.getChildWithName ("LFO_3"), nullptr);

        auto xml = tree.createXml();
        xml->setTagName (rootTag);
        // Creates the parent folder so that nested targets such as User/Pads/Wide.brv can be
        // written.
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (xml->writeTo (file));
        return file;
    }

    juce::File writeText (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Lists entry paths in the tree's iteration order, which the tests compare as the order of the
    // listing.
    static juce::StringArray paths (const PresetService::PresetsTree& tree)
    {
        juce::StringArray result;
        for (const auto& [key, entry] : tree)
            result.add (entry.path);
        return result;
    }

    juce::File home, root;
    juce::String oldHome;
    std::unique_ptr<TreeHolder> holder;
    std::unique_ptr<PresetService> service;
    std::vector<Warning> warnings;
    int loadedCallbacks = 0;
};
} // namespace

//==============================================================================
TEST_F (PresetServiceTest, FreshInstallationCreatesTheFoldersAndListsTheUserFolder)
{
    EXPECT_EQ (service->getPresetRoot(), root);
    EXPECT_TRUE (root.isDirectory());
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());
    EXPECT_EQ (service->userFolder, root.getChildFile ("User"));
    EXPECT_EQ (service->getCurrentFolder(), root);
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
    EXPECT_EQ (service->currentIndex, -1);

    // At the root there is no parent entry, so a fresh install lists only the User folder.
    const auto tree = service->getPresetsTree();
    ASSERT_EQ (tree.size(), 1u);
    EXPECT_EQ (tree.at (0).path, root.getChildFile ("User").getFullPathName());
    EXPECT_TRUE (tree.at (0).isDirectory);
    // The User folder itself is not flagged as a user preset; only entries inside it are (see the
    // next test).
    EXPECT_FALSE (tree.at (0).isUserPreset);
}

TEST_F (PresetServiceTest, RootListingPutsFoldersFirstThenPresetsEachSortedIgnoringCase)
{
    // Three folders, one of them hidden, and five files, one of which has another extension.
    // Unlike browsingOrder, this listing keeps hidden entries.
    for (auto name : { "b", "A", ".hidden" })
        root.getChildFile (name).createDirectory();
    for (auto name : { "z.brv", "a.brv", "B.brv", ".h.brv", "notes.txt" })
        writeText (root.getChildFile (name), "x");

    service->buildPresetsTree (root);

    // No parent entry at the root; '.' sorts before letters; "notes.txt" is not a preset.
    const juce::StringArray expected { root.getChildFile (".hidden").getFullPathName(),
                                       root.getChildFile ("A").getFullPathName(),
                                       root.getChildFile ("b").getFullPathName(),
                                       root.getChildFile ("User").getFullPathName(),
                                       root.getChildFile (".h.brv").getFullPathName(),
                                       root.getChildFile ("a.brv").getFullPathName(),
                                       root.getChildFile ("B.brv").getFullPathName(),
                                       root.getChildFile ("z.brv").getFullPathName() };
    const auto tree = service->getPresetsTree();
    EXPECT_EQ (paths (tree), expected);
    // Keys 0 to 3 are the four folders and keys 4 to 7 are the four presets; nothing at the root
    // is flagged as a user preset.
    for (int key = 0; key < 8; ++key)
    {
        EXPECT_EQ (tree.at (key).isDirectory, key < 4) << key;
        EXPECT_FALSE (tree.at (key).isUserPreset) << key;
    }
}

TEST_F (PresetServiceTest, UserListingStartsWithTheRootThenSubFoldersThenPresets)
{
    const auto user = root.getChildFile ("User");
    user.getChildFile ("Pads").createDirectory();
    writeText (user.getChildFile ("x.brv"), "x");

    service->buildPresetsTree (user);

    const auto tree = service->getPresetsTree();
    ASSERT_EQ (tree.size(), 3u);
    // Below the root, the first entry leads back up; inside User that is the root itself.
    EXPECT_EQ (tree.at (0).path, root.getFullPathName());
    EXPECT_TRUE (tree.at (0).isDirectory);
    EXPECT_FALSE (tree.at (0).isUserPreset);
    EXPECT_EQ (tree.at (1).path, user.getChildFile ("Pads").getFullPathName());
    EXPECT_TRUE (tree.at (1).isDirectory);
    // Both the subfolder and the preset inside User are flagged as user presets.
    EXPECT_TRUE (tree.at (1).isUserPreset);
    EXPECT_EQ (tree.at (2).path, user.getChildFile ("x.brv").getFullPathName());
    EXPECT_FALSE (tree.at (2).isDirectory);
    EXPECT_TRUE (tree.at (2).isUserPreset);
    EXPECT_EQ (service->getCurrentFolder(), user);
}

TEST_F (PresetServiceTest, InitLoadPresetMakesAPresetUnderTheRootCurrentWithoutApplyingIt)
{
    // The live value is 1.0 and the preset holds 1.5. After initLoadPreset the value must still be
    // 1.0 and no callback may have run, so only the current path, the folder and the listing
    // change.
    setValue ("Feedback", 1.0f);
    const auto file = writePreset (root.getChildFile ("User/Pads/Wide.brv"), { { "Feedback", 1.5f } });

    service->initLoadPreset (file);

    EXPECT_EQ (service->getCurrentPresetPath(), file.getFullPathName());
    EXPECT_EQ (service->getCurrentFolder(), file.getParentDirectory());
    // The preset lies in User/Pads, so the listing starts with its parent folder User, followed by
    // the preset.
    EXPECT_EQ (paths (service->getPresetsTree()),
               (juce::StringArray { root.getChildFile ("User").getFullPathName(), file.getFullPathName() }));
    EXPECT_NEAR (value ("Feedback"), 1.0f, 1e-6f);
    EXPECT_EQ (loadedCallbacks, 0);
}

struct NotAPresetCase
{
    const char* name;
    const char* relativeToHome;   // created as a file unless it ends in '/'
};

void PrintTo (const NotAPresetCase& c, std::ostream* os) { *os << c.name; }

class PresetServiceNotAPreset : public PresetServiceTest, public ::testing::WithParamInterface<NotAPresetCase> {};

TEST_P (PresetServiceNotAPreset, InitLoadPresetChangesNothing)
{
    // A path ending in '/' becomes a folder. A path containing "missing" is not created at all.
    // Any other path gets a minimal document with the plug-in's own root tag.
    const juce::String rel (GetParam().relativeToHome);
    const auto target = home.getChildFile (rel.trimCharactersAtEnd ("/"));
    if (rel.endsWith ("/"))
        target.createDirectory();
    else if (! rel.contains ("missing"))
        writeText (target, "<Orvanel/>");
    // A real preset, so that a case-blind comparison would have something to match.
    writeText (root.getChildFile ("User/Pad.brv"), "<Orvanel/>");

    service->initLoadPreset (target);

    // None of these becomes current, and the folder stays at the root.
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
    EXPECT_EQ (service->getCurrentFolder(), root);
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetServiceNotAPreset,
    ::testing::Values (NotAPresetCase { "Outside", "Outside.brv" },
                       NotAPresetCase { "Hidden", "Documents/Brellvane Audio/Orvanel/User/.Secret.brv" },
                       NotAPresetCase { "InHiddenFolder", "Documents/Brellvane Audio/Orvanel/.cache/Pad.brv" },
                       NotAPresetCase { "Folder", "Documents/Brellvane Audio/Orvanel/User/Folder.brv/" },
                       NotAPresetCase { "OtherExtension", "Documents/Brellvane Audio/Orvanel/User/Pad.txt" },
                       NotAPresetCase { "Missing", "Documents/Brellvane Audio/Orvanel/User/missing.brv" },
                       // Same path as User/Pad.brv but for the case of one folder: another file on Linux.
                       NotAPresetCase { "OtherCase", "Documents/Brellvane Audio/ORVANEL/User/Pad.brv" }),
    [] (const auto& p) { return std::string (p.param.name); });

//==============================================================================
TEST_F (PresetServiceTest, LoadAppliesThePresetClearsUndoAndRunsTheCallback)
{
    const auto file = writePreset (root.getChildFile ("User/Lead.brv"), { { "InputGain", -6.0f }, { "Feedback", 1.5f } });
    // Records one undo step before the load, so the test can show that loading clears the history.
    holder->undo.beginNewTransaction();
    holder->apvts.state.setProperty ("Marker", 1, &holder->undo);
    ASSERT_TRUE (holder->undo.canUndo());

    ASSERT_TRUE (service->loadPreset (file));

    EXPECT_NEAR (value ("InputGain"), -6.0f, 1e-4f);
    EXPECT_NEAR (value ("Feedback"), 1.5f, 1e-4f);
    EXPECT_EQ (static_cast<int> (liveSource (2)["NumSteps"]), 32);
    EXPECT_EQ (service->getCurrentPresetPath(), file.getFullPathName());
    EXPECT_EQ (loadedCallbacks, 1);
    EXPECT_TRUE (warnings.empty());
    EXPECT_FALSE (holder->undo.canUndo());
    // The tree holder's next flush of parameter values into the tree adds no undo step either.
    holder->apvts.copyState();
    EXPECT_FALSE (holder->undo.canUndo());
}

TEST_F (PresetServiceTest, LockedParameterKeepsItsValueThroughALoad)
{
    setValue ("InputGain", 12.0f);
    setValue ("Feedback", 1.0f);
    // InputGain is locked at 12 while the preset holds -6; Feedback is not locked and takes 1.5.
    service->addLockedIds ({ "InputGain" });
    const auto file = writePreset (root.getChildFile ("User/Lead.brv"), { { "InputGain", -6.0f }, { "Feedback", 1.5f } });

    ASSERT_TRUE (service->loadPreset (file));

    EXPECT_NEAR (value ("InputGain"), 12.0f, 1e-4f);
    EXPECT_NEAR (value ("Feedback"), 1.5f, 1e-4f);
    // The tree's PARAM value also keeps 12, so flushing the tree later cannot bring back the
    // preset's -6.
    EXPECT_NEAR (static_cast<float> (holder->apvts.state.getChildWithProperty ("id", "InputGain")["value"]), 12.0f, 1e-4f);
    EXPECT_FALSE (holder->undo.canUndo());
    holder->apvts.copyState();
    EXPECT_FALSE (holder->undo.canUndo());
}

struct SourceLockCase
{
    const char* name;
    bool presetHasSource3;
};

void PrintTo (const SourceLockCase& c, std::ostream* os) { *os << c.name; }

class PresetServiceSourceLock : public PresetServiceTest, public ::testing::WithParamInterface<SourceLockCase> {};

TEST_P (PresetServiceSourceLock, LockedSourceTreeIsKeptWholeAndOthersLoad)
{
    // Source 3 is made different from both the defaults and the preset (7 steps, changed points)
    // before it is locked.
    liveSource (3).setProperty ("NumSteps", 7, nullptr);
    liveSource (3).getChild (0).setProperty ("WTpoints", "0,0.5;", nullptr);
    service->addLockedIds ({ "LFO_3" });
    const auto file = writePreset (root.getChildFile ("User/Seq.brv"), {}, GetParam().presetHasSource3);

    ASSERT_TRUE (service->loadPreset (file));

    const auto kept = liveSource (3);
    ASSERT_TRUE (kept.isValid());
    // Source 3 stays whole, properties and child alike, whether or not the preset holds it.
    // Unlocked sources 2 and 4 take the preset's 32.
    EXPECT_EQ (static_cast<int> (kept["NumSteps"]), 7);
    ASSERT_EQ (kept.getNumChildren(), 1);
    EXPECT_EQ (kept.getChild (0)["WTpoints"].toString(), "0,0.5;");
    EXPECT_EQ (static_cast<int> (liveSource (2)["NumSteps"]), 32);
    EXPECT_EQ (static_cast<int> (liveSource (4)["NumSteps"]), 32);
}

INSTANTIATE_TEST_SUITE_P (Cases, PresetServiceSourceLock,
    ::testing::Values (SourceLockCase { "PresetHasTheSource", true },
                       SourceLockCase { "PresetLacksTheSource", false }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (PresetServiceTest, ForeignRootIsRefusedButTheFileBecomesCurrent)
{
    setValue ("Feedback", 1.0f);
    // Same content as a valid preset except for the root tag.
    const auto file = writePreset (root.getChildFile ("User/Other.brv"), { { "Feedback", 1.5f } }, true, "Sonarix");

    EXPECT_FALSE (service->loadPreset (file));

    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0].title, "This preset is from another Brellvane's plug-in:\n");
    EXPECT_EQ (warnings[0].message, "Sonarix");
    EXPECT_NEAR (value ("Feedback"), 1.0f, 1e-6f);
    // The refused file still becomes the current preset, while parameters and callbacks stay
    // untouched.
    EXPECT_EQ (service->getCurrentPresetPath(), file.getFullPathName());
    EXPECT_EQ (loadedCallbacks, 0);
}

// What a refusal says: a file that is no document at all has no root to name, so it is named by its path;
// only a well-formed document of another product is named by its root's tag.
TEST_F (PresetServiceTest, RefusalSaysWhetherTheFileIsADocumentOfAnotherProduct)
{
    juce::MemoryBlock noise (4096);
    // Random bytes from a fixed seed, so this case is the same on every run.
    juce::Random (20240611).fillBitsRandomly (noise.getData(), noise.getSize());
    const auto text = [] (const char* s) { return juce::MemoryBlock (s, std::strlen (s)); };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* foreignRoot;   // nullptr: not a document
    } cases[] = {
        { "Noise", noise, nullptr },
        { "Empty", {}, nullptr },
        { "PlainText", text ("InputGain=5\n"), nullptr },
        { "ForeignDocument",
          text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Sonarix><PARAM id=\"InputGain\" value=\"5\"/></Sonarix>\r\n"),
          "Sonarix" },
        { "ForeignRootAlone", text ("<html/>"), "html" },
    };

    setValue ("InputGain", 3.0f);
    for (const auto& c : cases)
    {
        const auto file = root.getChildFile ("User").getChildFile (juce::String (c.name) + ".brv");
        {
            // The stream is scoped so that it is closed before the load. Each case writes to its
            // own new file name.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << c.name;
            out.write (c.bytes.getData(), c.bytes.getSize());
        }
        // Confirms every byte landed; for the empty case this proves the file really is empty.
        ASSERT_EQ (file.getSize(), (juce::int64) c.bytes.getSize()) << c.name;
        // Cleared for each case, so each case must raise exactly one warning of its own.
        warnings.clear();

        EXPECT_FALSE (service->loadPreset (file)) << c.name;

        ASSERT_EQ (warnings.size(), 1u) << c.name;
        if (c.foreignRoot == nullptr)
        {
            EXPECT_EQ (warnings[0].title, "This file is not a valid preset:\n") << c.name;
            EXPECT_EQ (warnings[0].message, file.getFullPathName()) << c.name;
        }
        else
        {
            EXPECT_EQ (warnings[0].title, "This preset is from another Brellvane's plug-in:\n") << c.name;
            EXPECT_EQ (warnings[0].message, c.foreignRoot) << c.name;
        }
        EXPECT_NEAR (value ("InputGain"), 3.0f, 1e-4f) << c.name;
        // Whatever the reason for the refusal, the refused file becomes current.
        EXPECT_EQ (service->getCurrentPresetPath(), file.getFullPathName()) << c.name;
    }
    EXPECT_EQ (loadedCallbacks, 0);
}

// A preset the user may not read (as root too: see UnprivilegedFileAccess) is reported as such, with its
// path, and changes nothing: not the parameters, not the current preset.
TEST_F (PresetServiceTest, PresetThatCannotBeReadIsReportedAndChangesNothing)
{
    const auto lead = writePreset (root.getChildFile ("User/Lead.brv"), { { "InputGain", -6.0f } });
    // A successful load first, so the test can show that a later unreadable file leaves this path
    // as the current one.
    ASSERT_TRUE (service->loadPreset (lead));
    const auto locked = writePreset (root.getChildFile ("User/Locked.brv"), { { "InputGain", 5.0f } });
    // Mode 0 removes every permission. UnprivilegedFileAccess makes that hold even when the tests
    // run as root.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    loadedCallbacks = 0;

    {
        UnprivilegedFileAccess asAUser;
        // Checks that the file really cannot be opened before expecting a refusal, so the test
        // cannot pass by accident.
        ASSERT_FALSE (UnprivilegedFileAccess::canOpen (locked));
        EXPECT_FALSE (service->loadPreset (locked));
    }

    ASSERT_EQ (warnings.size(), 1u);
    EXPECT_EQ (warnings[0].title, "This preset cannot be read:\n");
    EXPECT_EQ (warnings[0].message, locked.getFullPathName());
    EXPECT_NEAR (value ("InputGain"), -6.0f, 1e-4f);
    // Unlike a foreign or malformed file, an unreadable one does not become current.
    EXPECT_EQ (service->getCurrentPresetPath(), lead.getFullPathName());
    EXPECT_EQ (loadedCallbacks, 0);
}

// Only regular files are presets. A named pipe called like a preset is not listed, and nothing opens it
// (opening one for reading waits for a writer, for good); nor is a link to nowhere.
TEST_F (PresetServiceTest, HostileFifoAndBrokenLinkAreNeitherListedNorOpened)
{
    const auto user = root.getChildFile ("User");
    const auto pad = writePreset (user.getChildFile ("Pad.brv"), {});
    const auto fifo = user.getChildFile ("Hang.brv");
    // A named pipe and a symbolic link to a file that does not exist, both with the preset
    // extension.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto broken = user.getChildFile ("Gone.brv");
    ASSERT_TRUE (home.getChildFile ("nowhere.brv").createSymbolicLink (broken, true));

    // Set up before any listing or load, so readerSeen can tell at the end whether anything opened
    // the pipe for reading.
    FifoWatchdog watchdog (fifo);
    service->buildPresetsTree (user);
    EXPECT_EQ (paths (service->getPresetsTree()), (juce::StringArray { root.getFullPathName(), pad.getFullPathName() }));
    EXPECT_EQ (service->findAllPresets(), (juce::Array<juce::File> { pad }));
    EXPECT_FALSE (service->loadPreset (fifo));
    EXPECT_FALSE (service->loadPreset (broken));
    service->initLoadPreset (fifo);

    EXPECT_FALSE (watchdog.readerSeen());
    // These entries are skipped without any warning, unlike unreadable files.
    EXPECT_TRUE (warnings.empty());
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
    EXPECT_EQ (loadedCallbacks, 0);
}

TEST_F (PresetServiceTest, MissingFileOrFolderFailsSilently)
{
    // A missing file and a folder are both refused without a warning and without becoming current.
    EXPECT_FALSE (service->loadPreset (root.getChildFile ("User/none.brv")));
    EXPECT_FALSE (service->loadPreset (root.getChildFile ("User")));
    EXPECT_TRUE (warnings.empty());
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
}

struct DocumentCase
{
    const char* name;
    std::string text;
    bool loads;
};

// A preset setting InputGain to 5 whose first parameter holds an unknown chain reaching the given depth.
std::string nestedPreset (int depth)
{
    // The root counts as level 1 and PARAM as level 2, so the loop adds depth-2 "deep" elements.
    // depth 16 gives 14 of them, and 16 nested levels in all.
    std::string chain;
    for (int level = 3; level <= depth; ++level)
        chain += "<deep>";
    for (int level = 3; level <= depth; ++level)
        chain += "</deep>";
    return "<Orvanel><PARAM id=\"InputGain\" value=\"5\">" + chain + "</PARAM></Orvanel>";
}

std::string largePreset()
{
    // Four MiB of spaces in one attribute put the file over 4 MiB. The rest is a valid preset, so
    // only the size can cause a refusal.
    return "<Orvanel pad=\"" + std::string (4 * 1024 * 1024, ' ') + "\"><PARAM id=\"InputGain\" value=\"5\"/></Orvanel>";
}

void PrintTo (const DocumentCase& c, std::ostream* os) { *os << c.name; }

class PresetServiceHostileDocuments : public PresetServiceTest, public ::testing::WithParamInterface<DocumentCase> {};

// Texts that are not well-formed or declare a document type yield no tree: refused as no valid preset,
// with the file's path, the live tree untouched.
TEST_P (PresetServiceHostileDocuments, OnlyWellFormedDocumentsWithoutDoctypeLoad)
{
    setValue ("InputGain", 3.0f);
    const auto file = writeText (root.getChildFile ("User/Doc.brv"), juce::String (GetParam().text));

    // The return value must match whether the case should load.
    EXPECT_EQ (service->loadPreset (file), GetParam().loads);

    if (GetParam().loads)
    {
        EXPECT_TRUE (warnings.empty());
        EXPECT_NEAR (value ("InputGain"), 5.0f, 1e-4f);
    }
    else
    {
        ASSERT_EQ (warnings.size(), 1u);
        EXPECT_EQ (warnings[0].title, "This file is not a valid preset:\n");
        EXPECT_EQ (warnings[0].message, file.getFullPathName());
        EXPECT_NEAR (value ("InputGain"), 3.0f, 1e-4f);
        EXPECT_EQ (loadedCallbacks, 0);
    }
}

// Depth 16 loads and depth 17 is refused, which places the nesting limit between them. Both
// documents with a document type declaration are refused even though their values are valid.
INSTANTIATE_TEST_SUITE_P (Cases, PresetServiceHostileDocuments,
    ::testing::Values (
        DocumentCase { "WellFormed", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Orvanel><PARAM id=\"InputGain\" value=\"5\"/></Orvanel>\r\n", true },
        DocumentCase { "Truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Orvanel><PARAM id=\"InputGain\" value=\"5\"/>", false },
        DocumentCase { "UnclosedAttribute", "<Orvanel><PARAM id=\"InputGain\" value=\"5/></Orvanel>", false },
        DocumentCase { "Empty", "", false },
        DocumentCase { "NotXml", "InputGain=5", false },
        DocumentCase { "DoctypeWithEntity",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE Orvanel [<!ENTITY v \"5\">]>\r\n"
                       "<Orvanel><PARAM id=\"InputGain\" value=\"&v;\"/></Orvanel>\r\n", false },
        DocumentCase { "NestedEntities",
                       "<!DOCTYPE Orvanel [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Orvanel x=\"&c;\"/>", false },
        DocumentCase { "ProcessingInstructionBeforeText",
                       "<Orvanel><PARAM id=\"InputGain\" value=\"5\"/><?pi?>text</Orvanel>", false },
        DocumentCase { "DepthSixteen", nestedPreset (16), true },
        DocumentCase { "DepthSeventeen", nestedPreset (17), false },
        DocumentCase { "SixThousandLevels", nestedPreset (6000), false },
        DocumentCase { "LargerThanFourMegabytes", largePreset(), false }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (PresetServiceTest, HostileNonFiniteValueFallsBackToTheDefault)
{
    // Live values are set away from the defaults, so a fallback to the default cannot be mistaken
    // for keeping the live value.
    setValue ("Feedback", 1.0f);
    setValue ("DryWet", 0.9f);
    const auto file = writeText (root.getChildFile ("User/Nan.brv"),
                                 "<Orvanel><PARAM id=\"Feedback\" value=\"nan\"/><PARAM id=\"InputGain\" value=\"inf\"/>"
                                 "<PARAM id=\"DryWet\" value=\"1e9999999999\"/></Orvanel>");

    ASSERT_TRUE (service->loadPreset (file));

    // "nan", "inf" and an exponent that overflows all give the parameter's default rather than a
    // clamped or kept value.
    EXPECT_NEAR (value ("Feedback"), 0.5f, 1e-6f);   // the parameter's default
    EXPECT_NEAR (value ("InputGain"), 0.0f, 1e-6f);
    EXPECT_NEAR (value ("DryWet"), 0.5f, 1e-6f);
}

TEST_F (PresetServiceTest, HostileUnknownContentIsNotKeptAfterALoad)
{
    juce::String unknownAttributes;
    // The root carries 16000 unknown attributes; only PRESET_VERSION_ID may survive the load.
    for (int i = 0; i < 16000; ++i)
        unknownAttributes << " a" << i << "=\"" << i << "\"";
    const auto file = writeText (root.getChildFile ("User/Junk.brv"),
                                 "<Orvanel PRESET_VERSION_ID=\"1.1\"" + unknownAttributes + ">"
                                 "<PARAM id=\"InputGain\" value=\"5\" extra=\"x\"><Inner/></PARAM><Unknown/>"
                                 "<PARAM id=\"Nothing\" value=\"1\"/><LFO_2 NumSteps=\"12\" extra=\"x\"><Child/></LFO_2></Orvanel>");

    ASSERT_TRUE (service->loadPreset (file));

    const auto& live = holder->apvts.state;
    EXPECT_NEAR (value ("InputGain"), 5.0f, 1e-4f);
    EXPECT_EQ (live.getNumProperties(), 1);
    EXPECT_EQ (live["PRESET_VERSION_ID"].toString(), "1.1");
    EXPECT_FALSE (live.getChildWithName ("Unknown").isValid());
    // An unknown child and a PARAM with an id that no parameter has are both left out of the live
    // tree.
    EXPECT_FALSE (live.getChildWithProperty ("id", "Nothing").isValid());
    const auto param = live.getChildWithProperty ("id", "InputGain");
    EXPECT_FALSE (param.hasProperty ("extra"));
    EXPECT_EQ (param.getNumChildren(), 0);
    const auto source = liveSource (2);
    // LFO_2 keeps only NumSteps 12, and even its own Points child is gone. The source is replaced
    // by a filtered copy from the preset rather than merged with the live one.
    EXPECT_EQ (source.getNumProperties(), 1);
    EXPECT_EQ (static_cast<int> (source["NumSteps"]), 12);
    EXPECT_EQ (source.getNumChildren(), 0);
}

//==============================================================================
TEST_F (PresetServiceTest, InitializeRestoresDefaultsClearsLocksAndPresetButKeepsUndo)
{
    setValue ("InputGain", 12.0f);
    // Sets up everything initialize must reset: a lock, a loaded preset, an edited source, a stale
    // index and an undo step.
    service->addLockedIds ({ "InputGain", "LFO_1" });
    ASSERT_TRUE (service->loadPreset (writePreset (root.getChildFile ("User/Lead.brv"), { { "Feedback", 1.5f } })));
    liveSource (1).setProperty ("NumSteps", 5, nullptr);
    service->currentIndex = 3;
    holder->undo.beginNewTransaction();
    holder->apvts.state.setProperty ("Marker", 1, &holder->undo);
    loadedCallbacks = 0;

    service->initialize();

    // InputGain goes back to its default of 0 even though it was locked, and every source goes
    // back to 16 steps.
    EXPECT_NEAR (value ("InputGain"), 0.0f, 1e-6f);
    EXPECT_NEAR (value ("Feedback"), 0.5f, 1e-6f);
    EXPECT_EQ (static_cast<int> (liveSource (1)["NumSteps"]), 16);
    EXPECT_EQ (static_cast<int> (liveSource (3)["NumSteps"]), 16);
    EXPECT_TRUE (service->getLockedIds().isEmpty());
    EXPECT_TRUE (service->getCurrentPresetPath().isEmpty());
    EXPECT_EQ (service->currentIndex, -1);
    EXPECT_EQ (loadedCallbacks, 1);
    // Unlike a load, initialize leaves the undo history in place, so it can be taken back.
    EXPECT_TRUE (holder->undo.canUndo());
    // The default state itself is a copy and stays untouched by later edits.
    setValue ("Feedback", 2.0f);
    // defaultState must stay at 0.5 after the live Feedback changes to 2.0.
    EXPECT_NEAR (static_cast<float> (service->defaultState.getChildWithProperty ("id", "Feedback")["value"]), 0.5f, 1e-6f);
}

// A host saving its project on its own thread, through the plug-in's own save, while the person chooses
// "Initialize", takes it back with Undo, does it again with Redo, or the host restores the state before it
// on the message thread. Every save is one whole state: byte for byte the save of a twin that holds the
// state before (its parameters, source trees, lock list and current preset) or of a fresh twin (all of it
// at the defaults, no lock, no preset), never parts of both.
TEST_F (PresetServiceTest, ConcurrencyInitializeWhileTheHostCopiesTheState)
{
    const auto preset = writePreset (root.getChildFile ("User/Before.brv"), { { "Feedback", 1.5f } });
    juce::MemoryBlock beforeBlock;
    {
        // Builds the before state in a separate processor, changing every part a save holds:
        // parameters, two source trees, the lock list and the current preset.
        OrvanelAudioProcessor source;
        for (auto [id, plain] : { std::pair<const char*, float> { "Feedback", 1.5f }, { "DryWet", 0.25f },
                                  { "InputGain", -12.0f }, { "MidiTrans", 7.0f }, { "shape_lfo-3", 2.0f },
                                  { "DelayChooser", 0.0f }, { "Glide", 1.0f } })
            setPlainInRange (bridgeOf (source).apvts, id, plain);
        for (int n : { 2, 7 })
        {
            auto tree = bridgeOf (source).apvts.state.getChildWithName ("LFO_" + juce::String (n));
            tree.setProperty (SourceTree::numSteps, 3 + n, nullptr);
            tree.setProperty (SourceTree::steps, "0.5;-0.25;1;", nullptr);
        }
        source.processorObj->presetService->setLockedIds ({ "InputGain", "LFO_2" });
        source.processorObj->presetService->setCurrentPresetPath (preset.getFullPathName());
        source.getStateInformation (beforeBlock);
    }
    const auto saveOf = [] (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    };
    // Restoring into beforeTwin and saving again puts the before state in the same bytes the
    // processor under test produces. defaultTwin is never touched, so its save is the all-default
    // state.
    OrvanelAudioProcessor beforeTwin, defaultTwin;
    beforeTwin.setStateInformation (beforeBlock.getData(), (int) beforeBlock.getSize());
    const auto before = saveOf (beforeTwin), defaults = saveOf (defaultTwin);
    // Turns a save into XML text, so that a failed comparison prints readable states.
    const auto textOf = [] (const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->toString() : juce::String ("(no state)");
    };
    // The two states differ in every part the save holds.
    const auto beforeXml = juce::AudioProcessor::getXmlFromBinary (before.getData(), (int) before.getSize());
    // Checks that the before save really holds the preset path and the lock text, so the two
    // states differ in those parts too.
    ASSERT_NE (beforeXml, nullptr);
    ASSERT_EQ (beforeXml->getStringAttribute (PresetService::presetLastPathProperty), preset.getFullPathName());
    ASSERT_EQ (beforeXml->getStringAttribute ("UI_BYPASSED"), "InputGain;LFO_2;");
    ASSERT_NE (textOf (before), textOf (defaults));

    OrvanelAudioProcessor processor;
    prepare (processor, 48000.0, 256);
    auto& presets = *processor.processorObj->presetService;
    auto& history = bridgeOf (processor).undoManager;
    const auto restoreBefore = [&] { processor.setStateInformation (beforeBlock.getData(), (int) beforeBlock.getSize()); };
    restoreBefore();
    ASSERT_EQ (textOf (saveOf (processor)), textOf (before));
    // The same steps without a host: each lands whole.
    presets.initialize();
    ASSERT_EQ (textOf (saveOf (processor)), textOf (defaults));
    history.undo();
    EXPECT_EQ (textOf (saveOf (processor)), textOf (before));
    history.redo();
    EXPECT_EQ (textOf (saveOf (processor)), textOf (defaults));
    restoreBefore();

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, beforeSaves { 0 }, defaultSaves { 0 }, torn { 0 };
    juce::MemoryBlock firstTorn;
    // Saves without pause and sorts each save as before, defaults or torn; only the first torn
    // save is kept for the failure message.
    std::thread host ([&]
    {
        while (! stop)
        {
            const auto saved = saveOf (processor);
            if (saved == before)
                ++beforeSaves;
            else if (saved == defaults)
                ++defaultSaves;
            else if (torn++ == 0)
                firstTorn = saved;
            ++saves;
        }
    });

    // Rounds go on until the host has saved both states, within generous bounds for a busy machine.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // At least 150 rounds. After that, rounds go on until both states have been seen, or until 60
    // seconds have passed.
    int round = 0;
    for (; round < 150 || ((beforeSaves == 0 || defaultSaves == 0) && juce::Time::getMillisecondCounter() < deadline); ++round)
    {
        presets.initialize();
        // Every pattern ends in the before state. Round 4 (4 % 3 = 1) does initialize, undo, redo,
        // undo.
        switch (round % 3)
        {
            case 0: history.undo(); break;
            case 1: history.undo(); history.redo(); history.undo(); break;
            default: restoreBefore(); break;
        }
        // Handles every pending message, so any work posted to the message thread during the round
        // runs before the next round starts.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
    stop = true;
    host.join();

    EXPECT_EQ (torn.load(), 0) << "of " << saves.load() << " saves; the first torn one:\n"
                               << textOf (firstTorn) << "\nbefore:\n" << textOf (before) << "\ndefaults:\n" << textOf (defaults);
    EXPECT_GT (beforeSaves.load(), 0) << round << " rounds";
    EXPECT_GT (defaultSaves.load(), 0) << round << " rounds";
    // Every round ends at before, so the final save must equal it.
    EXPECT_EQ (textOf (saveOf (processor)), textOf (before));
}

//==============================================================================
TEST_F (PresetServiceTest, HostileSymlinkLoopDoesNotRepeatTheSearch)
{
    const auto user = root.getChildFile ("User");
    writeText (root.getChildFile ("Top.brv"), "<Orvanel/>");
    writeText (user.getChildFile ("Mine.brv"), "<Orvanel/>");
    std::error_code ec;
    // "loop" points at the root and "self" points at User itself. Following either one would meet
    // the same presets again.
    std::filesystem::create_directory_symlink ("..", user.getChildFile ("loop").getFullPathName().toStdString(), ec);
    ASSERT_FALSE (ec);
    std::filesystem::create_directory_symlink (".", user.getChildFile ("self").getFullPathName().toStdString(), ec);
    ASSERT_FALSE (ec);

    const auto all = service->findAllPresets();

    // Each preset is found once, the root's preset before the one in User.
    ASSERT_EQ (all.size(), 2);
    EXPECT_EQ (all[0], root.getChildFile ("Top.brv"));
    EXPECT_EQ (all[1], user.getChildFile ("Mine.brv"));

    service->initLoadPreset (user.getChildFile ("Mine.brv"));
    EXPECT_EQ (service->getCurrentPresetPath(), user.getChildFile ("Mine.brv").getFullPathName());
}

TEST_F (PresetServiceTest, LinkedFolderOutsideTheRootIsSearched)
{
    const auto shared = home.getChildFile ("Shared");
    writeText (shared.getChildFile ("Pad.brv"), "<Orvanel/>");
    std::error_code ec;
    // A linked folder whose target lies outside the root is searched.
    std::filesystem::create_directory_symlink (shared.getFullPathName().toStdString(),
                                               root.getChildFile ("User/Shared").getFullPathName().toStdString(), ec);
    ASSERT_FALSE (ec);

    const auto all = service->findAllPresets();

    ASSERT_EQ (all.size(), 1);
    // The result keeps the path through the link under the root, not the target's own path.
    EXPECT_EQ (all[0], root.getChildFile ("User/Shared/Pad.brv"));
}

//==============================================================================
struct LockEntryCase
{
    const char* name;
    const char* entry;
    bool accepted;
};

void PrintTo (const LockEntryCase& c, std::ostream* os) { *os << c.name; }

class PresetServiceHostileLockEntries : public PresetServiceTest, public ::testing::WithParamInterface<LockEntryCase> {};

TEST_P (PresetServiceHostileLockEntries, OnlyParameterIdsAndSourceTreesEnterTheList)
{
    const juce::String entry (GetParam().entry);
    const juce::StringArray expected = GetParam().accepted ? juce::StringArray { entry } : juce::StringArray {};

    // All three ways into the list must accept or refuse the entry in the same way.
    service->setLockedIds ({ entry });
    EXPECT_EQ (service->getLockedIds(), expected);

    service->clearLockedIds();
    service->addLockedIds ({ entry });
    EXPECT_EQ (service->getLockedIds(), expected);

    service->setLockedIdsFromText (entry + ";");
    EXPECT_EQ (service->getLockedIds(), expected);
}

// Only parameter ids and LFO_1 to LFO_8, spelled exactly, are accepted; other case, padding and
// unknown names are refused.
INSTANTIATE_TEST_SUITE_P (Cases, PresetServiceHostileLockEntries,
    ::testing::Values (LockEntryCase { "ParameterId", "InputGain", true },
                       LockEntryCase { "SourceParameterId", "isOn_lfo-1", true },
                       LockEntryCase { "FirstSourceTree", "LFO_1", true },
                       LockEntryCase { "LastSourceTree", "LFO_8", true },
                       LockEntryCase { "ChildType", "PARAM", false },
                       LockEntryCase { "Empty", "", false },
                       LockEntryCase { "Blank", "  ", false },
                       LockEntryCase { "SourceNine", "LFO_9", false },
                       LockEntryCase { "SourceZero", "LFO_0", false },
                       LockEntryCase { "SourceTreeOtherCase", "lfo_1", false },
                       LockEntryCase { "ParameterIdOtherCase", "inputgain", false },
                       LockEntryCase { "PaddedParameterId", " InputGain", false },
                       LockEntryCase { "Unknown", "foo", false }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (PresetServiceTest, HostileLockTextDoesNotCorruptALoad)
{
    // Invalid entries are dropped and valid ones keep their order: "PARAM", the empty entry,
    // "LFO_9" and "foo" go.
    service->setLockedIdsFromText ("PARAM;;LFO_9;foo;InputGain;LFO_2;");
    EXPECT_EQ (service->getLockedIds(), (juce::StringArray { "InputGain", "LFO_2" }));
    setValue ("InputGain", 12.0f);

    ASSERT_TRUE (service->loadPreset (writePreset (root.getChildFile ("User/Lead.brv"),
                                                   { { "InputGain", -6.0f }, { "Feedback", 1.5f } })));

    // Every parameter still has exactly one PARAM child of its own.
    const auto& state = holder->apvts.state;
    // Counts the PARAM children for each parameter id; a load after this lock text must leave
    // exactly one each.
    for (auto* p : holder->getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
        int count = 0;
        for (const auto& child : state)
            count += child.hasType ("PARAM") && child["id"].toString() == id ? 1 : 0;
        EXPECT_EQ (count, 1) << id;
    }
    EXPECT_EQ (holder->getParameters().size(), ParameterTable::numParameters);
    EXPECT_NEAR (value ("InputGain"), 12.0f, 1e-4f);
    EXPECT_NEAR (value ("Feedback"), 1.5f, 1e-4f);
}

TEST_F (PresetServiceTest, LockListKeepsOrderAndRepeatsAndGivesItsStateText)
{
    // Repeated entries are kept in order, and the text form ends each entry with ';'.
    service->addLockedIds ({ "LFO_3", "DelayChooser", "Feedback", "DelayChooser" });
    EXPECT_EQ (service->getLockedIds(), (juce::StringArray { "LFO_3", "DelayChooser", "Feedback", "DelayChooser" }));
    EXPECT_TRUE (service->isLocked ("DelayChooser"));
    EXPECT_EQ (service->getLockedIdsText(), "LFO_3;DelayChooser;Feedback;DelayChooser;");

    // Removing an id drops every copy of it, not only the first.
    service->removeLockedIds ({ "DelayChooser" });   // every occurrence
    EXPECT_EQ (service->getLockedIds(), (juce::StringArray { "LFO_3", "Feedback" }));
    EXPECT_FALSE (service->isLocked ("DelayChooser"));
    EXPECT_EQ (service->getLockedIdsForState(), (juce::StringArray { "LFO_3", "Feedback" }));

    service->setLockedIdsFromText ("InputGain;LFO_3;");
    EXPECT_EQ (service->getLockedIds(), (juce::StringArray { "InputGain", "LFO_3" }));
    // Empty text clears the list.
    service->setLockedIdsFromText ({});
    EXPECT_TRUE (service->getLockedIds().isEmpty());
}

// The host's state thread saves and restores the lock list and the current preset while the message
// thread edits the locks and lists folders. Every list either thread sees holds only lockable entries.
TEST_F (PresetServiceTest, ConcurrencyStateThreadAndMessageThreadShareTheLists)
{
    const auto preset = writePreset (root.getChildFile ("User/Lead.brv"), {});
    std::atomic<bool> badList { false };
    // Sets a shared flag whenever a list holds an entry that cannot be locked. It is atomic
    // because both threads call check.
    const auto check = [this, &badList] (const juce::StringArray& list)
    {
        for (const auto& entry : list)
            if (! service->isLockable (entry))
                badList = true;
    };

    std::thread stateThread ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            // A save and restore round trip with invalid entries appended; the restored list must
            // have filtered them out.
            const auto text = service->getLockedIdsText();      // as the state writer does
            service->setLockedIdsFromText (text + "PARAM;;LFO_2;");  // as a restore does
            service->initLoadPreset (preset);
            check (service->getLockedIdsForState());
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        // Removes the LFO_2 that the state thread keeps adding back, so both threads edit the same
        // entries.
        service->addLockedIds ({ "LFO_3", "InputGain", "Feedback" });
        service->removeLockedIds ({ "InputGain", "LFO_2" });
        check (service->getLockedIds());
        service->buildPresetsTree (root);
        EXPECT_FALSE (service->isPresetsTreeEmpty());
        (void) service->getCurrentPresetPath();
        (void) service->getCurrentFolder();
    }
    stateThread.join();

    EXPECT_FALSE (badList.load());
    // Only the state thread sets the current preset, so after the join it must be that preset.
    EXPECT_EQ (service->getCurrentPresetPath(), preset.getFullPathName());
}

TEST (PresetServiceRoot, DefaultRootFollowsHomeWhenEvaluated)
{
    const auto old = juce::String (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "");
    // HOME is restored right after the call and before the assertion, so a failure cannot leave it
    // changed for later tests.
    setenv ("HOME", "/nonexistent-home-for-test", 1);
    const auto rootDir = PresetService::presetDefaultRootDirectory();
    setenv ("HOME", old.toRawUTF8(), 1);
    // The root comes from HOME at the moment of the call, not from a value saved earlier.
    EXPECT_EQ (rootDir.getFullPathName(), "/nonexistent-home-for-test/Documents/Brellvane Audio/Orvanel");
}
