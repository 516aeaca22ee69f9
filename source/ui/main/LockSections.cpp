/*
 * Builds the ID list of each lock section and edits the lock list on a click. sectionIds has fixed
 * lists for sections 2 .. 10 and passes any other section to sourceIds as a source number, which
 * is range checked there. isLocked and toggle then work on those lists, and a section is judged by
 * its first ID.
 */
#include "ui/main/LockSections.h"

namespace LockSections
{
juce::StringArray knobEntries (const juce::String& parameterId)
{
    return { parameterId, parameterId + "LFOnum", parameterId + "LFOamount" };
}

namespace
{
// Entries written as "knob:X" stand for the knob and its two companions.
juce::StringArray expand (std::initializer_list<const char*> entries)
{
    juce::StringArray out;
    // Each entry is turned into a juce::String so its prefix can be tested; "knob:Del1" becomes
    // Del1, Del1LFOnum and Del1LFOamount.
    for (const juce::String entry : entries)
    {
        if (entry.startsWith ("knob:"))
            out.addArray (knobEntries (entry.fromFirstOccurrenceOf ("knob:", false, false)));
        else
            out.add (entry);
    }
    return out;
}
} // namespace

juce::StringArray sourceIds (int sourceNumber)
{
    if (sectionForSource (sourceNumber) < 0)
        return {};

    const juce::String n (sourceNumber);
    // The tree name leads, so a source counts as locked exactly when "LFO_n" is in the list.
    juce::StringArray ids { "LFO_" + n, "isOn_lfo-" + n };
    ids.addArray (knobEntries ("freq_lfo-" + n));
    ids.addArray (knobEntries ("rate_lfo-" + n));
    ids.add ("shape_lfo-" + n);
    ids.add ("syncChoice_lfo-" + n);
    return ids;
}

juce::StringArray sectionIds (int section)
{
    switch (section)
    {
        // The three delay sets share one mask; the strip's "DelayChooser" is listed with each of them.
        case 2:
            // Locking appends "DelayChooser" three times, once for each occurrence; unlocking
            // removes every copy at once.
            return expand ({ "knob:Del1", "DelayChooser", "knob:Del2", "Percentage", "knob:Delay", "DelayChooser",
                             "knob:Var", "Dotted", "Triplet", "knob:Pitch", "DelayChooser", "knob:VarPitch",
                             "PitchNoteMIDI", "MidiTrans" });
        case 3:  return expand ({ "knob:GainFreq", "knob:ScrubFreq", "knob:Randomness", "Glide", "DelayMod" });
        case 4:  return expand ({ "knob:Feedback", "knob:FeedbackAtten", "GateFbk" });
        case 5:  return expand ({ "knob:HighPassFreq", "knob:LowPassFreq", "knob:Prefilter" });
        case 6:  return expand ({ "knob:Overdrive", "knob:Color", "OverdriverLimit" });
        case 7:  return expand ({ "knob:InputGain", "knob:DryWet" });
        case 8:  return expand ({ "knob:OutputGain", "Cross", "StereoMode" });
        case 9:  return expand ({ "knob:Thresh", "knob:Minimum", "knob:Release", "DuckGate", "DuckLinExp" });
        case 10: return expand ({ "knob:BandWidth" });
        default: break;
    }
    // Sections 0, 1 and 11 .. 18 land here: 11 becomes source 1 and 18 becomes source 8, while 0
    // and 1 become -10 and -9 and come back empty.
    return sourceIds (section - firstSourceSection + 1);
}

std::array<juce::StringArray, numSections> allSectionIds()
{
    std::array<juce::StringArray, numSections> all;
    for (int k = 0; k < numSections; ++k)
        all[(size_t) k] = sectionIds (k);
    return all;
}

bool isLocked (const juce::StringArray& ids, const juce::StringArray& lockList)
{
    return ! ids.isEmpty() && lockList.contains (ids[0]);
}

std::array<bool, numSections> lockedFlags (const juce::StringArray& lockList)
{
    std::array<bool, numSections> flags {};
    for (int k = 0; k < numSections; ++k)
        flags[(size_t) k] = isLocked (sectionIds (k), lockList);
    return flags;
}

bool toggle (juce::StringArray& lockList, const juce::StringArray& ids, bool wasLocked)
{
    for (const auto& id : ids)
    {
        // Unlocking removes every copy of the ID, so IDs appended twice, by repeated locks or
        // shared entries, leave together.
        if (wasLocked)
            lockList.removeString (id);
        else
            lockList.add (id);
    }
    return ! wasLocked;
}

int sectionForSource (int sourceNumber)
{
    // Source n maps to section 10 + n: source 1 is section 11, source 8 is section 18.
    return sourceNumber >= 1 && sourceNumber <= numSources ? firstSourceSection + sourceNumber - 1 : -1;
}

int shownSourceSection (const juce::String& currentName)
{
    // An empty name reads as 0: without this check it would pick section 10, the band width.
    return sectionForSource (currentName.getIntValue());
}

std::vector<int> maskSections (const juce::String& currentName)
{
    std::vector<int> sections;
    // Effect sections come first, in order 2 .. 10, then at most one source section.
    for (int k = firstEffectSection; k <= lastEffectSection; ++k)
        sections.push_back (k);
    if (const int source = shownSourceSection (currentName); source >= 0)
        sections.push_back (source);
    return sections;
}
} // namespace LockSections
