/*
 * Tests the pure naming helpers of PresetNaming. newPresetTarget turns a chosen name into a file
 * in the user folder, or an empty File when it refuses the name, and refusalMessage gives the text
 * that explains a refusal. browsingOrder drops hidden entries below the root and sorts the rest by
 * full path, ignoring case. step moves backwards or forwards through that ordered list and wraps
 * around at both ends. The tests share a fixed root and its User child, which are never created on
 * disk; only the paths these helpers compute are compared.
 */
#include "presets/PresetNaming.h"

#include <gtest/gtest.h>

namespace
{
const juce::File root ("/presets-root/Orvanel");
const juce::File user = root.getChildFile ("User");

// Turns files into full path strings so that two listings are compared in order, entry by entry,
// as text.
juce::StringArray paths (const juce::Array<juce::File>& files)
{
    juce::StringArray result;
    for (const auto& f : files)
        result.add (f.getFullPathName());
    return result;
}
} // namespace

TEST (PresetNaming, NewPresetGoesIntoTheUserFolderWithTheExtension)
{
    // Each pair is a chosen name and the file name expected in the user folder. The extension is
    // added once and is not doubled when already present. It goes after any other extension:
    // "Pad.txt" becomes "Pad.txt.brv". A leading dot is kept, and a 300-character name is taken
    // whole, with no shortening.
    const std::pair<juce::String, juce::String> cases[] = {
        { "Pad", "Pad.brv" },
        { "Pad.brv", "Pad.brv" },
        { "My Pad v2", "My Pad v2.brv" },
        { "Pad.txt", "Pad.txt.brv" },
        { ".quiet", ".quiet.brv" },
        { "Kl\xc3\xa4nge", "Kl\xc3\xa4nge.brv" },
        { juce::String::repeatedString ("n", 300), juce::String::repeatedString ("n", 300) + ".brv" },
    };
    for (const auto& [chosen, fileName] : cases)
        EXPECT_EQ (PresetNaming::newPresetTarget (user, chosen), user.getChildFile (fileName)) << chosen;
}

TEST (PresetNaming, NamesThatCannotBeAPresetAreRefused)
{
    // Refused names: blank or whitespace-only names, names made only of dots, names whose part
    // before ".brv" is empty, dots or blank, and any name holding a forward or back slash. Each
    // one must give an empty File.
    for (const char* chosen : { "", "   ", ".", "..", ".brv", "..brv", "...brv", " .brv", "a/b", "../Pad", "/tmp/Pad",
                                "a\\b", "User/" })
        EXPECT_EQ (PresetNaming::newPresetTarget (user, chosen), juce::File()) << chosen;
    // Without a user folder there is nowhere to put a preset, so even a plain name is refused.
    EXPECT_EQ (PresetNaming::newPresetTarget (juce::File(), "Pad"), juce::File());
}

// A refused name that holds a separator is told which characters a name cannot hold; any other refused
// name (blank, "." and the like) is asked for.
TEST (PresetNaming, RefusedNameSaysWhy)
{
    const juce::String cannotHold ("A preset name cannot hold any of these characters: / \\");
    const juce::String askForName ("Please type a name for the new preset.");
    // A separator decides the message before anything else. "Pad\.brv" gets the character message
    // even though it ends in the extension, while ".brv", with an empty part before the extension,
    // is asked for a name.
    const std::pair<const char*, juce::String> cases[] = {
        { "a\\b", cannotHold }, { "\\", cannotHold },  { "Pad\\.brv", cannotHold }, { "a/b", cannotHold },
        { "", askForName },     { "   ", askForName }, { "..", askForName },        { ".brv", askForName },
    };
    for (const auto& [chosen, message] : cases)
    {
        // ASSERT, so a message is only checked for a name that really was refused.
        ASSERT_EQ (PresetNaming::newPresetTarget (user, chosen), juce::File()) << chosen;
        EXPECT_EQ (PresetNaming::refusalMessage (chosen), message) << chosen;
    }
}

TEST (PresetNaming, BrowsingOrderIsByFullPathIgnoringCaseWithoutHiddenFiles)
{
    // ".hidden.brv" and everything in ".cache" are hidden below the root, so they are dropped.
    // Ignoring case, "a.brv" comes before "B/c.brv", and "User/b.brv" comes before "user2/A.brv"
    // because '/' sorts before '2' in the full path.
    const juce::Array<juce::File> listed {
        root.getChildFile ("User/b.brv"),       root.getChildFile ("user2/A.brv"),
        root.getChildFile ("User/.hidden.brv"), root.getChildFile (".cache/x.brv"),
        root.getChildFile ("B/c.brv"),          root.getChildFile ("a.brv"),
    };
    EXPECT_EQ (paths (PresetNaming::browsingOrder (listed, root)),
               paths ({ root.getChildFile ("a.brv"), root.getChildFile ("B/c.brv"), root.getChildFile ("User/b.brv"),
                        root.getChildFile ("user2/A.brv") }));

    // Hidden folders above the preset root do not count.
    const juce::File hiddenRoot ("/home/someone/.local/Orvanel");
    // Only path parts below the root count as hidden; the ".local" folder above the root does not
    // drop x.brv.
    EXPECT_EQ (PresetNaming::browsingOrder ({ hiddenRoot.getChildFile ("x.brv") }, hiddenRoot).size(), 1);
}

TEST (PresetNaming, PreviousAndNextWrapAround)
{
    const juce::Array<juce::File> ordered { root.getChildFile ("A.brv"), root.getChildFile ("B.brv"),
                                            root.getChildFile ("C.brv") };
    const auto path = [&] (int i) { return ordered[i].getFullPathName(); };
    const auto elsewhere = root.getChildFile ("gone.brv").getFullPathName();

    struct Case
    {
        const char* what;
        juce::String current;
        int lastIndex, direction, expected;
    };
    // Each case gives the current preset path, the last known index, the direction and the
    // expected index. With no current preset, previous gives 2 and next gives 0. When the current
    // path is listed at 0, next gives 1 even though lastIndex is 1. An index of 7, past the three
    // entries, acts as if there were no position.
    const Case cases[] = {
        { "previous with no current preset loads the last", {}, -1, -1, 2 },
        { "next with no current preset loads the first", {}, -1, +1, 0 },
        { "next from the last wraps to the first", path (2), -1, +1, 0 },
        { "previous from the first wraps to the last", path (0), 2, -1, 2 },
        { "next from the middle", path (1), -1, +1, 2 },
        { "the current preset's position wins over the last one", path (0), 1, +1, 1 },
        { "an unlisted current preset steps from the last position", elsewhere, 1, +1, 2 },
        { "previous from a position past the end of a shorter list", {}, 7, -1, 2 },
        { "next from a position past the end of a shorter list", {}, 7, +1, 0 },
    };
    for (const auto& c : cases)
    {
        const auto step = PresetNaming::step (ordered, c.current, c.lastIndex, c.direction);
        EXPECT_EQ (step.index, c.expected) << c.what;
        // The file returned must be the list entry at the expected index, not just a matching
        // index.
        EXPECT_EQ (step.file, ordered[c.expected]) << c.what;
    }
}

TEST (PresetNaming, StepOverOneOrNoPreset)
{
    const juce::Array<juce::File> one { root.getChildFile ("A.brv") };
    // A list with one entry steps onto that same entry in either direction.
    EXPECT_EQ (PresetNaming::step (one, one[0].getFullPathName(), 0, +1).index, 0);
    EXPECT_EQ (PresetNaming::step (one, one[0].getFullPathName(), 0, -1).index, 0);

    // An empty list gives index -1 and an empty File.
    const auto none = PresetNaming::step ({}, {}, -1, +1);
    EXPECT_EQ (none.index, -1);
    EXPECT_EQ (none.file, juce::File());
}
