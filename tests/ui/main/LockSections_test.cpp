/*
 * Checks the lock sections: sectionIds(k) gives each section's parameter IDs, toggle adds a whole
 * section to a flat list of locked IDs or removes it, and isLocked and lockedFlags read that list
 * back by looking only for each section's first ID. Sections 11 to 18 are the sources, whose lists
 * start with their tree name. shownSourceSection and maskSections pick which sections get a mask
 * for the currently shown source.
 */
#include "ui/main/LockSections.h"

#include <gtest/gtest.h>

using namespace LockSections;

TEST (LockSections, DelaySectionListsEveryDelayControl)
{
    // Each delay mode's set is listed in turn, so "DelayChooser" appears three times; 26 entries
    // in all, a count the toggle tests below rely on.
    const juce::StringArray expected {
        "Del1", "Del1LFOnum", "Del1LFOamount", "DelayChooser",
        "Del2", "Del2LFOnum", "Del2LFOamount", "Percentage",
        "Delay", "DelayLFOnum", "DelayLFOamount", "DelayChooser",
        "Var", "VarLFOnum", "VarLFOamount", "Dotted", "Triplet",
        "Pitch", "PitchLFOnum", "PitchLFOamount", "DelayChooser",
        "VarPitch", "VarPitchLFOnum", "VarPitchLFOamount", "PitchNoteMIDI", "MidiTrans",
    };
    EXPECT_EQ (sectionIds (2), expected);
}

TEST (LockSections, SourceSectionStartsWithItsTreeName)
{
    // Source 3 is section 13, ten plus the source number; its list is the tree name and then the
    // LFO's controls, ten entries.
    const juce::StringArray expected { "LFO_3", "isOn_lfo-3", "freq_lfo-3", "freq_lfo-3LFOnum", "freq_lfo-3LFOamount",
                                       "rate_lfo-3", "rate_lfo-3LFOnum", "rate_lfo-3LFOamount", "shape_lfo-3",
                                       "syncChoice_lfo-3" };
    EXPECT_EQ (sectionIds (13), expected);
    EXPECT_EQ (sourceIds (3), expected);
    // The last source, 8, is section 18, with the same ten-entry shape.
    EXPECT_EQ (sectionIds (18)[0], "LFO_8");
    EXPECT_EQ (sectionIds (18)[9], "syncChoice_lfo-8");
}

// Each section's first ID (the one the lock flag tests) and its length: a knob counts three entries.
TEST (LockSections, EverySectionsFirstIdAndSize)
{
    // Each row holds section, first ID, last ID and length; section 10, a single knob, gives 3.
    const std::tuple<int, const char*, const char*, int> cases[] = {
        { 3, "GainFreq", "DelayMod", 11 },      { 4, "Feedback", "GateFbk", 7 },
        { 5, "HighPassFreq", "PrefilterLFOamount", 9 }, { 6, "Overdrive", "OverdriverLimit", 7 },
        { 7, "InputGain", "DryWetLFOamount", 6 },       { 8, "OutputGain", "StereoMode", 5 },
        { 9, "Thresh", "DuckLinExp", 11 },      { 10, "BandWidth", "BandWidthLFOamount", 3 },
        { 11, "LFO_1", "syncChoice_lfo-1", 10 },
    };
    for (const auto& [k, first, last, size] : cases)
    {
        const auto ids = sectionIds (k);
        EXPECT_EQ (ids.size(), size) << k;
        EXPECT_EQ (ids[0], first) << k;
        EXPECT_EQ (ids[ids.size() - 1], last) << k;
    }
    // Sections 0 and 1 are empty, and so are the negative index and 19, which lies past the last
    // source.
    for (int k : { 0, 1, -1, 19 })
        EXPECT_TRUE (sectionIds (k).isEmpty()) << k;

    // allSectionIds must agree with sectionIds entry by entry for every section index.
    const auto all = allSectionIds();
    for (int k = 0; k < numSections; ++k)
        EXPECT_EQ (all[(size_t) k], sectionIds (k)) << k;
}

TEST (LockSections, LockingAppendsEveryIdEvenWhenPresent)
{
    juce::StringArray list { "InputGain", "DelayChooser" };
    // Locking from the unlocked state appends without checking what is already there and returns
    // the new state, true.
    EXPECT_TRUE (toggle (list, sectionIds (2), false));

    EXPECT_EQ (list.size(), 2 + 26);
    EXPECT_EQ (list[2], "Del1");
    int chooserEntries = 0;
    for (const auto& id : list)
        chooserEntries += id == "DelayChooser" ? 1 : 0;
    // The entry already present plus the three appended from the delay list: no entry is merged.
    EXPECT_EQ (chooserEntries, 1 + 3);
    EXPECT_TRUE (isLocked (sectionIds (2), list));
}

TEST (LockSections, UnlockingRemovesEveryOccurrenceAndOnlyItsOwnIds)
{
    juce::StringArray list { "InputGain", "InputGainLFOnum", "InputGainLFOamount", "Feedback", "DryWet" };
    toggle (list, sectionIds (2), false);
    toggle (list, sectionIds (2), false);  // a second append doubles every delay ID
    // Two appends of 26 each on top of the starting five.
    ASSERT_EQ (list.size(), 5 + 52);

    // Unlocking returns false and strips both copies, leaving the five starting IDs in their
    // order.
    EXPECT_FALSE (toggle (list, sectionIds (2), true));
    EXPECT_EQ (list, (juce::StringArray { "InputGain", "InputGainLFOnum", "InputGainLFOamount", "Feedback", "DryWet" }));

    // Section 7 unlocked leaves the feedback ID of section 4 alone.
    toggle (list, sectionIds (7), true);
    // Section 7's six IDs cover InputGain with its two modulation entries and DryWet, so only
    // Feedback survives.
    EXPECT_EQ (list, (juce::StringArray { "Feedback" }));
    EXPECT_TRUE (isLocked (sectionIds (4), list)) << "only section 4's first ID is listed, which is enough";
}

TEST (LockSections, OnlyTheFirstIdDecides)
{
    const juce::StringArray restored { "Thresh", "Del2", "DelayChooser", "GainFreqLFOnum", "Del1", "LFO_2" };
    // Del2, DelayChooser and GainFreqLFOnum belong to sections 2 and 3 but are not their first
    // IDs, so they mark nothing.
    const auto flags = lockedFlags (restored);
    for (int k = 0; k < numSections; ++k)
    {
        const bool expected = k == 2 || k == 9 || k == 12;  // "Del1", "Thresh", "LFO_2"
        EXPECT_EQ (flags[(size_t) k], expected) << "section " << k;
    }
    // Both IDs are in section 3, but neither is its first ID, GainFreq.
    EXPECT_FALSE (isLocked (sectionIds (3), { "GainFreqLFOnum", "ScrubFreq" }));
    EXPECT_FALSE (isLocked (sectionIds (2), { "del1" })) << "IDs compare case-sensitively";
}

TEST (LockSections, EmptySectionsAreNeverLocked)
{
    // Sections 0 and 1 have no first ID to look for, so a list holding one blank entry still
    // leaves them unlocked.
    const juce::StringArray withBlank { "" };
    EXPECT_FALSE (isLocked (sectionIds (0), withBlank));
    EXPECT_FALSE (isLocked (sectionIds (1), withBlank));
}

TEST (LockSections, LockingASourceAppendsItsTreeNameFirst)
{
    juce::StringArray list;
    // sectionForSource(2) is section 12, the flag checked below.
    toggle (list, sectionIds (sectionForSource (2)), false);
    EXPECT_EQ (list[0], "LFO_2");
    EXPECT_EQ (list.size(), 10);
    EXPECT_TRUE (lockedFlags (list)[12]);
}

TEST (LockSections, ShownSourceMasks)
{
    // Only the digits 1 to 8 map to a section, ten plus the number; anything else gives -1.
    const std::pair<const char*, int> cases[] = {
        { "1", 11 }, { "2", 12 }, { "8", 18 },
        { "", -1 },   // no source shown yet: nothing, not section 10
        { "0", -1 }, { "9", -1 }, { "-3", -1 }, { "LFO", -1 },
    };
    for (const auto& [name, section] : cases)
        EXPECT_EQ (shownSourceSection (name), section) << "'" << name << "'";

    // With no source shown the masks cover sections 2 to 10 only; the empty sections 0 and 1 get
    // none.
    const std::vector<int> effectMasks { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    EXPECT_EQ (maskSections (""), effectMasks);

    auto withSource = effectMasks;
    withSource.push_back (15);
    EXPECT_EQ (maskSections ("5"), withSource) << "ten masks: nine sections and the shown source";
}
