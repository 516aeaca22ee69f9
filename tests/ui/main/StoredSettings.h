#pragma once

#include <juce_core/juce_core.h>

namespace maintest
{
// The "UI_PALETTE" text as another program sees it on disk right now.
inline juce::String storedPaletteText (const juce::File& settingsFile)
{
    auto xml = juce::parseXML (settingsFile);
    if (xml == nullptr)
        return "<no file>";
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name") == "UI_PALETTE")
            return e->getStringAttribute ("val");
    return "<no key>";
}

// A settings file holding the given "UI_PALETTE" text, as a hand edit or an older build leaves it.
inline bool writeStoredPaletteText (const juce::File& settingsFile, const juce::String& value)
{
    return settingsFile.getParentDirectory().createDirectory()
        && settingsFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                         "  <VALUE name=\"UI_PALETTE\" val=\"" + value + "\"/>\n</PROPERTIES>\n");
}
} // namespace maintest
