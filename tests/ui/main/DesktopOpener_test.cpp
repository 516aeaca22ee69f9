#include "ui/main/DesktopOpener.h"

#include "ui/main/TemporaryFolders.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Our own children that have ended but were never collected.
int zombieChildren()
{
    int count = 0;
    const auto self = juce::String ((int) getpid());
    for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = entry.getChildFile ("stat").loadFileAsString();
        // pid (comm) state ppid ...; comm may hold spaces and parentheses.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
            ++count;
    }
    return count;
}

// A stand-in for the desktop's opener, found first in PATH: it records its arguments (NUL-separated, so
// any byte of a name survives) and then marks that it has finished.
class DesktopOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bin = tmp.folder.getChildFile ("bin");
        work = tmp.folder.getChildFile ("work");
        ASSERT_TRUE (bin.createDirectory());
        ASSERT_TRUE (work.createDirectory());
        const auto script = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record().getFullPathName()
                                             + "'\n: > '" + finished().getFullPathName() + "'\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
        path = std::make_unique<maintest::ScopedEnvironment> ("PATH", bin.getFullPathName() + ":/usr/bin:/bin");
        // Anything a shell ran from a hostile name would land here.
        previousDirectory = juce::File::getCurrentWorkingDirectory();
        ASSERT_TRUE (work.setAsCurrentWorkingDirectory());
    }

    void TearDown() override
    {
        previousDirectory.setAsCurrentWorkingDirectory();
        path.reset();
    }

    juce::File record() const { return tmp.folder.getChildFile ("argv"); }
    juce::File finished() const { return tmp.folder.getChildFile ("finished"); }

    // The arguments the stand-in received, once it has run.
    juce::StringArray recordedArguments() const
    {
        if (! uitest::pumpUntil ([this] { return finished().exists(); }, 5000))
            return { "<not run>" };
        juce::MemoryBlock bytes;
        record().loadFileAsData (bytes);
        juce::StringArray args;
        const auto* data = static_cast<const char*> (bytes.getData());
        for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
            if (data[i] == '\0')
            {
                args.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                start = i + 1;
            }
        return args;
    }

    maintest::FreshFolder tmp { "desktop-opener" };
    juce::File bin, work, previousDirectory;
    std::unique_ptr<maintest::ScopedEnvironment> path;
};
} // namespace

// Folder names are outside input: a preset folder may be named anything a file system allows.
TEST_F (DesktopOpenerTest, HostileFolderNameReachesTheOpenerVerbatim)
{
    const juce::String name = "x $(touch dollar) `touch backquote` \"; touch quote; \" ' && touch amp ; \\ *\nline";
    const auto folder = tmp.folder.getChildFile (name);
    ASSERT_TRUE (folder.createDirectory());

    DesktopOpener opener;
    ASSERT_TRUE (opener.revealInFileManager (folder));
    EXPECT_EQ (recordedArguments(), juce::StringArray (folder.getFullPathName())) << recordedArguments().joinIntoString ("|");

    EXPECT_TRUE (opener.waitUntilAllReaped (5000));
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (zombieChildren(), 0);
}

TEST_F (DesktopOpenerTest, HostileLinkReachesTheOpenerVerbatim)
{
    const juce::URL link ("https://brellvane-audio.invalid/guide?a=$(touch dollar)&b=`touch backquote`");
    DesktopOpener opener;
    ASSERT_TRUE (opener.openLink (link));
    EXPECT_EQ (recordedArguments(), juce::StringArray (link.toString (true)));
    EXPECT_TRUE (opener.waitUntilAllReaped (5000));
    EXPECT_EQ (work.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (DesktopOpenerTest, RevealingAFileOpensItsFolder)
{
    const auto file = tmp.folder.getChildFile ("Pad.brv");
    ASSERT_TRUE (file.replaceWithText ("x"));
    DesktopOpener opener;
    ASSERT_TRUE (opener.revealInFileManager (file));
    EXPECT_EQ (recordedArguments(), juce::StringArray (tmp.folder.getFullPathName()));
}

TEST_F (DesktopOpenerTest, NothingIsStartedForAMissingFolderOrAnEmptyLink)
{
    DesktopOpener opener;
    EXPECT_FALSE (opener.revealInFileManager (tmp.folder.getChildFile ("gone/Pad.brv")));
    EXPECT_FALSE (opener.openLink (juce::URL()));
    EXPECT_EQ (opener.numUnreaped(), 0);
    EXPECT_FALSE (uitest::pumpUntil ([this] { return finished().exists(); }, 200));
}

// Programs that end while nobody waits for them are still collected by the reaper thread.
TEST_F (DesktopOpenerTest, EndedProgramsAreReaped)
{
    DesktopOpener opener;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (opener.start ({ "/bin/true" }));
    EXPECT_TRUE (uitest::pumpUntil ([&opener] { return opener.numUnreaped() == 0; }, 5000));
    EXPECT_EQ (zombieChildren(), 0);
}
