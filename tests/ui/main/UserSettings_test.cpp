#include "ui/main/UserSettings.h"

#include "ui/main/ScopedPalette.h"
#include "ui/main/StoredSettings.h"
#include "ui/main/TemporaryFolders.h"

#include <gtest/gtest.h>

namespace
{
class UserSettingsTest : public ::testing::Test
{
protected:
    maintest::ScopedHome home;
    maintest::ScopedPalette restorePalette;

    juce::File expectedFile() const
    {
        return home.home.folder.getChildFile (".config/Brellvane Audio/Orvanel.settings");
    }

    juce::String storedText() const { return maintest::storedPaletteText (expectedFile()); }

    void writeStored (const juce::String& value) const
    {
        ASSERT_TRUE (maintest::writeStoredPaletteText (expectedFile(), value));
    }
};
} // namespace

TEST_F (UserSettingsTest, FileLivesInTheConfigurationFolder)
{
    EXPECT_EQ (UserSettings::settingsFile(), expectedFile());
    EXPECT_FALSE (home.home.folder.getChildFile ("Brellvane Audio").exists());
}

TEST_F (UserSettingsTest, StoredValueIsReadAsANumberWithZeroForMissingOrText)
{
    {
        UserSettings settings;
        EXPECT_EQ (settings.getPaletteIndex(), 0);  // no file
    }
    const std::pair<const char*, int> cases[] = { { "3", 3 }, { "abc", 0 }, { "", 0 }, { "101", 101 }, { "-2", -2 } };
    for (const auto& [text, expected] : cases)
    {
        writeStored (text);
        UserSettings settings;
        EXPECT_EQ (settings.getPaletteIndex(), expected) << text;
    }
}

TEST_F (UserSettingsTest, ChoiceIsWrittenAtOnceAndApplied)
{
    UserSettings settings;
    EXPECT_TRUE (settings.choosePalette (3));
    // No message loop has run: the save delay of the file's options is not waited for.
    EXPECT_EQ (storedText(), "3");
    EXPECT_EQ (Palette::primaryColour, juce::Colour (0xFFBC552A));

    UserSettings reopened;
    EXPECT_EQ (reopened.getPaletteIndex(), 3);
}

TEST_F (UserSettingsTest, SameChoiceAgainWritesNothing)
{
    UserSettings settings;
    ASSERT_TRUE (settings.choosePalette (1));
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    ASSERT_TRUE (expectedFile().setLastModificationTime (longAgo));

    EXPECT_TRUE (settings.choosePalette (1));
    EXPECT_EQ (expectedFile().getLastModificationTime(), longAgo);

    EXPECT_TRUE (settings.choosePalette (4));
    EXPECT_NE (expectedFile().getLastModificationTime(), longAgo);
    EXPECT_EQ (storedText(), "4");
}

// A stored menu ID (100 .. 105) or any other value outside 0 .. 4 is not a palette: opening an editor with
// it applies nothing and touches nothing.
TEST_F (UserSettingsTest, StoredValueOutsideThePalettesAppliesNothing)
{
    const auto startColours = maintest::currentColours();
    for (const char* text : { "100", "101", "102", "103", "104", "105", "5", "-1" })
    {
        writeStored (text);
        const auto modified = expectedFile().getLastModificationTime();
        UserSettings settings;
        EXPECT_FALSE (settings.applyStoredPalette()) << text;
        EXPECT_EQ (maintest::currentColours(), startColours) << text;
        EXPECT_EQ (storedText(), text);
        EXPECT_EQ (expectedFile().getLastModificationTime(), modified);
    }
}

TEST_F (UserSettingsTest, ChoosingAnythingButAPaletteDoesNothing)
{
    const auto startColours = maintest::currentColours();
    UserSettings settings;
    for (int value : { -1, 5, 101 })
        EXPECT_FALSE (settings.choosePalette (value)) << value;
    EXPECT_EQ (maintest::currentColours(), startColours);
    EXPECT_FALSE (expectedFile().exists());
}

// Two editors open in one host: each sees the other's choice, and a choice that differs from the file
// is written even when it matches what this editor read earlier.
TEST_F (UserSettingsTest, EditorsShareTheFile)
{
    UserSettings first;
    ASSERT_TRUE (first.choosePalette (0));
    UserSettings second;  // has read 0

    ASSERT_TRUE (first.choosePalette (2));
    EXPECT_TRUE (second.choosePalette (0));
    EXPECT_EQ (storedText(), "0");
    EXPECT_EQ (first.getPaletteIndex(), 0);

    ASSERT_TRUE (first.choosePalette (4));
    EXPECT_EQ (second.getPaletteIndex(), 4);
}
