/*
 * Holds the preset bar's file rules as stateless functions of files and strings. newPresetTarget
 * and refusalMessage share forbiddenNameCharacters, so what is refused and what is reported come
 * from one set. browsingOrder produces the list that step walks through.
 */
#include "presets/PresetNaming.h"

#include "presets/PresetService.h"

namespace PresetNaming
{
juce::File newPresetTarget (const juce::File& userFolder, const juce::String& chosenName)
{
    if (userFolder == juce::File() || chosenName.trim().isEmpty() || chosenName == "." || chosenName == ".."
        || chosenName.containsAnyOf (forbiddenNameCharacters))
        return {};

    const auto extension = "." + PresetService::presetFileExtension;
    const bool hasExtension = juce::File::areFileNamesCaseSensitive() ? chosenName.endsWith (extension)
                                                                       : chosenName.endsWithIgnoreCase (extension);
    const auto stem = hasExtension ? chosenName.dropLastCharacters (extension.length()) : chosenName;
    // A name that was only the extension leaves an empty stem and is refused here, although it
    // passed the first check.
    if (stem.trim().isEmpty() || stem == "." || stem == "..")
        return {};

    return userFolder.getChildFile (stem + extension);
}

juce::String refusalMessage (const juce::String& chosenName)
{
    if (! chosenName.containsAnyOf (forbiddenNameCharacters))
        return "Please type a name for the new preset.";

    // Listed from the very set the rule refuses, so the message cannot drift from it.
    juce::StringArray characters;
    for (auto p = juce::CharPointer_UTF8 (forbiddenNameCharacters); ! p.isEmpty(); ++p)
        characters.add (juce::String::charToString (*p));
    return "A preset name cannot hold any of these characters: " + characters.joinIntoString (" ");
}

juce::Array<juce::File> browsingOrder (const juce::Array<juce::File>& presets, const juce::File& root)
{
    juce::Array<juce::File> result;
    for (const auto& f : presets)
    {
        bool hidden = false;
        // Walks from the file up to root, or to the filesystem top; any name on the way that
        // starts with a dot, the file's own included, hides the file.
        for (auto p = f; p != root && p != p.getParentDirectory(); p = p.getParentDirectory())
            hidden = hidden || p.getFileName().startsWithChar ('.');
        if (! hidden)
            result.add (f);
    }

    std::stable_sort (result.begin(), result.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
    return result;
}

Step step (const juce::Array<juce::File>& ordered, const juce::String& currentPath, int lastIndex, int direction)
{
    const int n = ordered.size();
    if (n == 0)
        return {};

    int from = lastIndex;
    if (juce::File::isAbsolutePath (currentPath))
    {
        const juce::File current (currentPath);
        // There is no break, so a path listed twice starts from its last match.
        for (int i = 0; i < n; ++i)
            if (ordered.getReference (i) == current)
                from = i;
    }

    // A position left over from a longer list counts as past the end.
    from = juce::jlimit (-1, n, from);

    int index;
    // With three presets and nothing current (from -1), next gives 0 and previous gives 2. A
    // leftover 5 is clamped to 3, so next wraps to 0 and previous gives 2.
    if (direction < 0)
        index = from < 1 ? n - 1 : from - 1;
    else
        index = from + 1 >= n ? 0 : from + 1;

    return { index, ordered.getReference (index) };
}
} // namespace PresetNaming
