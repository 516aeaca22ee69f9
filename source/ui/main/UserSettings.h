#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user settings file shared by every editor of every instance: "Orvanel.settings" in
// "Brellvane Audio" under the user's configuration folder (~/.config on Linux, Application Support on
// macOS). It holds the palette choice only. Message thread only.
class UserSettings
{
public:
    static const juce::String paletteKey;  // "UI_PALETTE"

    static juce::PropertiesFile::Options options();
    static juce::File settingsFile();

    UserSettings();

    // The stored palette index as written (0 when missing or not a number); may lie outside 0 .. 4.
    int getPaletteIndex();

    // Applies the palette 0 .. 4 and stores it, writing the file at once if the stored value changes.
    // Returns false and does nothing for any other index.
    bool choosePalette (int index);

    // Applies the stored palette when it is one of the five; any other stored value changes nothing.
    bool applyStoredPalette();

private:
    std::unique_ptr<juce::PropertiesFile> file;
};
