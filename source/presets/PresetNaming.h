#pragma once

#include <juce_core/juce_core.h>

// Plain rules of the preset bar: the file "Add New" writes for a chosen name, and the order in which the
// previous and next buttons step through the presets.
namespace PresetNaming
{
// The preset file for a name chosen in the save dialog: always directly in userFolder, with the preset
// extension appended when it is missing (Linux dialogs add none, and a file without it is never listed).
// Returns an invalid File (File()) for a name that cannot be a preset: empty or blank, "." or "..", a bare
// extension, or a name holding a path separator.
juce::File newPresetTarget (const juce::File& userFolder, const juce::String& chosenName);

// The characters newPresetTarget refuses in a name: the path separators of every system.
inline constexpr const char* forbiddenNameCharacters = "/\\";

// What the save dialog says about a name newPresetTarget refused: the characters a name cannot hold when
// it holds one of them, otherwise a request for a name.
juce::String refusalMessage (const juce::String& chosenName);

// The presets in browsing order: sorted by full path ignoring case, files that are hidden or lie in a
// hidden folder below root left out.
juce::Array<juce::File> browsingOrder (const juce::Array<juce::File>& presets, const juce::File& root);

struct Step
{
    int index = -1;  // -1 when there is nothing to load
    juce::File file;
};

// The preset the previous (direction -1) or next (+1) button loads, wrapping at both ends. The position
// of currentPath in the ordered list wins; when it is not listed, lastIndex (the position last stepped
// to, -1 for none) is the starting point.
Step step (const juce::Array<juce::File>& ordered, const juce::String& currentPath, int lastIndex, int direction);
} // namespace PresetNaming
