/*
 * Turns XML text from outside into the plug-in's parameter ValueTree in two steps. parse screens
 * the raw text with XmlGuard before juce::XmlDocument sees it, and refuses any parse error.
 * treeFromXml then copies a well-formed version attribute, one PARAM child per parameter known to
 * apvts (the first for each id), and one tree per LFO_n element (the first for each n). It then
 * appends a default tree for each source number it did not see. readParameter and readSource build
 * those child trees and keep only the attributes the format defines.
 */
#include "presets/StateXml.h"

#include <array>
#include <cmath>

#include "core/NumberText.h"
#include "core/XmlGuard.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"

namespace StateXml
{
namespace
{
// Bounds both the tag check in sourceNumber and the sourceSeen array, whose slot 0 stays unused.
constexpr int numSources = 8;

// 1..8 for "LFO_1".."LFO_8", 0 for any other tag.
int sourceNumber (const juce::String& tag)
{
    // The length test rejects "LFO_10" and "LFO_1x"; the digit test accepts only '1' to '8'. For
    // example, "LFO_3" gives '3' - '0' = 3, while "LFO_9" and "LFO_0" give 0.
    if (tag.length() == 5 && tag.startsWith ("LFO_") && tag[4] >= '1' && tag[4] < '1' + numSources)
        return tag[4] - '0';
    return 0;
}

juce::ValueTree readParameter (const juce::XmlElement& element)
{
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", element.getStringAttribute ("id"), nullptr);

    if (element.hasAttribute ("value"))
    {
        // An attribute that is present but not finite (NaN or infinite) leaves the PARAM with an
        // id and no value property.
        const double v = NumberText::read (element.getStringAttribute ("value"));
        if (std::isfinite (v))
            param.setProperty ("value", v, nullptr);
    }
    return param;
}

juce::ValueTree readSource (const juce::XmlElement& element, int number)
{
    // The source number as text, for example "3", names both the tree type and any default tree.
    const juce::String name (number);
    juce::ValueTree source (SourceTree::treeType (name));

    for (const char* property : { SourceTree::wtPoints, SourceTree::wtExp, SourceTree::steps, SourceTree::numSteps,
                                  SourceTree::stepsSeqMode, SourceTree::chaosMode })
    {
        // Absent properties stay unset on the tree rather than being filled in.
        if (! element.hasAttribute (property))
            continue;

        const auto text = element.getStringAttribute (property);
        // One malformed property discards everything read so far for this source and returns its
        // whole default tree, not just a default for that property.
        if (! SourceTree::isWellFormedText (text))
            return SourceTree::createDefaultTree (name);
        source.setProperty (property, text, nullptr);
    }
    return source;
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    // The guard runs on the raw text, so the parser never sees a document it would refuse.
    if (! XmlGuard::isPlainDocument (NumberText::view (text)))
        return nullptr;

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    // Refuses when there is no root, and also when the parser reports an error even though it
    // returned a root.
    if (element == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return element;
}

juce::ValueTree treeFromXml (const juce::XmlElement& xml, const juce::AudioProcessorValueTreeState& apvts)
{
    juce::ValueTree tree (xml.getTagName());

    if (const auto version = xml.getStringAttribute (PresetService::PRESET_VERSION_ID);
        xml.hasAttribute (PresetService::PRESET_VERSION_ID) && SourceTree::isWellFormedText (version))
        tree.setProperty (PresetService::PRESET_VERSION_ID, version, nullptr);

    // Indexed by source number, so n = 3 uses slot 3.
    std::array<bool, numSources + 1> sourceSeen {};
    juce::StringArray paramsSeen;

    for (const auto* child : xml.getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
        {
            const auto id = child->getStringAttribute ("id");
            // Ids that apvts does not know, and repeats of an id already taken, are skipped, so
            // the first PARAM for an id wins.
            if (apvts.getParameter (id) == nullptr || paramsSeen.contains (id))
                continue;
            paramsSeen.add (id);
            tree.appendChild (readParameter (*child), nullptr);
        }
        else if (const int n = sourceNumber (child->getTagName()); n != 0 && ! sourceSeen[(size_t) n])
        {
            // A second LFO_n with the same n fails the check above and is dropped.
            sourceSeen[(size_t) n] = true;
            tree.appendChild (readSource (*child, n), nullptr);
        }
    }

    // A document without some source trees (an older or hand-made file) is completed with their defaults,
    // which is what such a source plays, so the state saved next holds what is heard.
    for (int n = 1; n <= numSources; ++n)
        if (! sourceSeen[(size_t) n])
            tree.appendChild (SourceTree::createDefaultTree (juce::String (n)), nullptr);
    return tree;
}
} // namespace StateXml
