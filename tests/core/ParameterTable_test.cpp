/*
 * Tests that the processor publishes its parameters to the host in a fixed order, with the
 * expected types, ranges, defaults, labels and texts. The tables of expected rows drive loops
 * through the fixture's helpers, which look parameters up by 1-based host position. A modulatable
 * float is followed by two companions, a source number and an amount. Each LFO source adds a block
 * of nine parameters after the effect rows. Other tests check that ids and names are unique, which
 * parameters can be automated, how values are stepped, and the list of modulatable ids.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/ParameterTable.h"
#include "support/ParameterTestProcessor.h"

namespace
{
// The tests only tell choiceKind apart from the rest: a choiceKind row is checked as an
// AudioParameterChoice, and every other row as an AudioParameterBool. A fixedSwitch row must also
// be an AudioParameterBoolNoAut, and any other row must not be one.
enum class Kind { floatKind, intKind, switchKind, choiceKind, fixedSwitch };

// Describes one expected AudioParameterFloat. When modulatable is set, its two companions must sit
// at position + 1 and position + 2.
struct FloatRow
{
    int position;   // 1-based host position
    const char* id;
    const char* name;
    // These are compared with the float's range fields. A skew of 1 is linear, and an interval of
    // 0 (as on "Delay") leaves set values unstepped.
    float start, end, interval, skew, defaultValue;
    const char* label;
    // This is false only for "MidiTrans", so position 80 follows it directly, with no companion
    // slots between.
    bool modulatable;
};

// The float rows of the effect parameters, as the host must see them.
const FloatRow effectFloats[] = {
    { 1, "InputGain", "Input Gain", -72.0f, 36.0f, 0.01f, 1.0f, 0.0f, " dB", true },
    { 4, "HighPassFreq", "High Pass Freq", 10.0f, 22000.0f, 0.01f, 0.5f, 10.0f, " Hz", true },
    { 7, "LowPassFreq", "Low Pass Freq", 10.0f, 22000.0f, 0.01f, 0.5f, 22000.0f, " Hz", true },
    { 10, "Prefilter", "Prefilter", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f, "", true },
    { 13, "DryWet", "DryWet", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f, "", true },
    { 20, "Del1", "Delay1", 0.0f, 8000.0f, 0.01f, 1.0f / 3.0f, 2000.0f, " ms", true },
    { 23, "Del2", "Delay2", 0.0f, 8000.0f, 0.01f, 1.0f / 3.0f, 2000.0f, " ms", true },
    { 26, "Delay", "Delay", 0.0f, 20.0f, 0.0f, 1.0f, 10.0f, "dot_trip", true },
    { 29, "Var", "Var Delay", 0.0f, 100.0f, 0.01f, 0.5f, 0.0f, " %", true },
    { 32, "Pitch", "Pitch", 12.0f, 96.0f, 1.0f, 1.0f, 48.0f, "note", true },
    { 35, "VarPitch", "Var Pitch", 0.0f, 100.0f, 0.01f, 0.5f, 0.0f, " %", true },
    { 38, "GainFreq", "Grain Freq", 1.0f, 1000.0f, 0.01f, 0.25f, 16.0f, " Hz", true },
    { 41, "ScrubFreq", "Scrub Freq", 0.0f, 100.0f, 0.01f, 0.25f, 2.5f, " Hz", true },
    { 44, "Randomness", "Randomness", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, "", true },
    { 47, "Overdrive", "Overdrive", 1.0f, 100.0f, 0.001f, 1.0f, 1.0f, "", true },
    { 50, "Feedback", "Feedback", 0.0f, 2.0f, 0.01f, 1.0f, 0.5f, "", true },
    { 53, "FeedbackAtten", "FeedDamp", 0.0f, 1.0f, 0.01f, 1.0f, 0.75f, "", true },
    { 56, "BandWidth", "Band Width", 0.0f, 1.0f, 0.01f, 1.0f, 0.75f, "", true },
    { 59, "Color", "Color", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f, "", true },
    { 62, "OutputGain", "Output Gain", -72.0f, 0.0f, 0.01f, 1.0f, 0.0f, " dB", true },
    { 65, "Thresh", "Thresh", -48.0f, 3.0f, 0.01f, 1.0f, 0.0f, " dB", true },
    { 68, "Minimum", "Minimum", -72.0f, 0.0f, 0.01f, 1.0f, -6.0f, " dB", true },
    { 71, "Release", "Release", 1.0f, 3000.0f, 0.01f, 1.0f, 100.0f, " ms", true },
    { 79, "MidiTrans", "MidiTrans", -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "", false },
};

// Describes one expected switch or choice parameter. These rows fill the gaps between float
// triples: 16 to 19 sit between DryWet's triple (13 to 15) and Del1 at 20.
struct OtherRow
{
    int position;
    const char* id;
    const char* name;
    Kind kind;
    int defaultValue;   // switch: 0/1, choice: index
    // This is filled only for choices. Its size must equal the choice count before the texts are
    // compared one by one.
    std::vector<const char*> texts;
};

const OtherRow effectOthers[] = {
    { 16, "DelayChooser", "Delay Chooser", Kind::choiceKind, 1, { "Free", "Sync", "Pitch" } },
    { 17, "OverdriverLimit", "Overdriver Limit", Kind::switchKind, 0, {} },
    { 18, "StereoMode", "Stereo Mode", Kind::switchKind, 0, {} },
    { 19, "PitchNoteMIDI", "Pitch MIDI Note", Kind::switchKind, 0, {} },
    { 74, "DuckGate", "Duck Gate", Kind::switchKind, 0, {} },
    { 75, "DuckLinExp", "Duck Lin-Exp", Kind::switchKind, 1, {} },
    { 76, "GateFbk", "Gate Fbk", Kind::switchKind, 0, {} },
    { 77, "Cross", "Cross", Kind::switchKind, 0, {} },
    { 78, "Glide", "Glide", Kind::switchKind, 0, {} },
    { 80, "DelayMod", "Delay Mod", Kind::switchKind, 1, {} },
    { 81, "Triplet", "Triple", Kind::fixedSwitch, 1, {} },
    { 82, "Dotted", "Dotted", Kind::fixedSwitch, 1, {} },
    { 83, "Percentage", "Percentage", Kind::switchKind, 0, {} },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Each TEST_F builds a fresh processor, so values set in one test never carry into another.
    ParameterTestProcessor processor;

    // Turns a 1-based host position into the 0-based list index. The dynamic_cast gives nullptr if
    // that parameter is not ranged.
    juce::RangedAudioParameter* at (int position)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[position - 1]);
    }

    static juce::String idOf (juce::RangedAudioParameter* p) { return p->getParameterID(); }

    // ASSERT_NE here returns from this helper only, so the calling loop goes on to the next row.
    void expectFloat (int position, const juce::String& id, const juce::String& name, float start, float end,
                      float interval, float skew, float defaultValue, const juce::String& label)
    {
        SCOPED_TRACE (id.toStdString());
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (at (position));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (idOf (p), id);
        // The 100-character limit keeps the full name from being shortened.
        EXPECT_EQ (p->getName (100), name);
        EXPECT_FLOAT_EQ (p->range.start, start);
        EXPECT_FLOAT_EQ (p->range.end, end);
        EXPECT_FLOAT_EQ (p->range.interval, interval);
        EXPECT_FLOAT_EQ (p->range.skew, skew);
        EXPECT_FALSE (p->range.symmetricSkew);
        // The tolerance is relative for large defaults and absolute for small ones. With 22000 the
        // test allows 2.2, and with 0.5 it allows 1e-4.
        EXPECT_NEAR (p->get(), defaultValue, 1.0e-4f * std::max (1.0f, std::abs (defaultValue)));
        EXPECT_EQ (p->getLabel(), label);
    }

    // Position is the base parameter's own slot. The number sits at +1 as an int from 1 to 9, and
    // the amount at +2 as a float from -100 to 100 with default 25.
    void expectCompanions (int position, const juce::String& id, const juce::String& numName, const juce::String& amountName)
    {
        SCOPED_TRACE (id.toStdString());
        auto* num = dynamic_cast<juce::AudioParameterInt*> (at (position + 1));
        ASSERT_NE (num, nullptr);
        EXPECT_EQ (idOf (num), id + "LFOnum");
        EXPECT_EQ (num->getName (100), numName);
        EXPECT_EQ (num->getRange().getStart(), 1);
        EXPECT_EQ (num->getRange().getEnd(), 9);
        EXPECT_EQ (num->get(), 9);   // 9 = no source

        expectFloat (position + 2, id + "LFOamount", amountName, -100.0f, 100.0f, 0.01f, 1.0f, 25.0f, "");
    }
};
} // namespace

TEST_F (ParameterLayoutTest, HoldsAllParametersInHostOrder)
{
    // There are 24 floats, 23 of them with two companions, giving 70 slots. The 13 other rows
    // bring that to 83, and 8 sources of 9 slots add 72, making 155. The first source therefore
    // starts at 84.
    ASSERT_EQ (processor.getParameters().size(), 155);
    EXPECT_EQ (idOf (at (1)), "InputGain");
    EXPECT_EQ (idOf (at (84)), "isOn_lfo-1");
    EXPECT_EQ (idOf (at (155)), "rate_lfo-8LFOamount");
}

TEST_F (ParameterLayoutTest, EffectFloatRowsAndTheirCompanions)
{
    for (const auto& row : effectFloats)
    {
        expectFloat (row.position, row.id, row.name, row.start, row.end, row.interval, row.skew, row.defaultValue, row.label);
        if (row.modulatable)
            expectCompanions (row.position, row.id, juce::String (row.name) + " LFO num", juce::String (row.name) + " LFO Amount");
    }

    // Spot checks of the companion naming rule against the literal names.
    EXPECT_EQ (at (2)->getName (100), "Input Gain LFO num");
    // Position 55 is FeedbackAtten's amount (53 + 2). The companion name is built from the display
    // name "FeedDamp", but the id uses the id "FeedbackAtten".
    EXPECT_EQ (at (55)->getName (100), "FeedDamp LFO Amount");
    EXPECT_EQ (idOf (at (55)), "FeedbackAttenLFOamount");
}

TEST_F (ParameterLayoutTest, EffectSwitchAndChoiceRows)
{
    for (const auto& row : effectOthers)
    {
        SCOPED_TRACE (row.id);
        auto* p = at (row.position);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (idOf (p), row.id);
        EXPECT_EQ (p->getName (100), row.name);

        if (row.kind == Kind::choiceKind)
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
            ASSERT_NE (choice, nullptr);
            ASSERT_EQ (choice->choices.size(), (int) row.texts.size());
            for (size_t i = 0; i < row.texts.size(); ++i)
                EXPECT_EQ (choice->choices[(int) i], row.texts[i]);
            EXPECT_EQ (choice->getIndex(), row.defaultValue);
        }
        else
        {
            auto* sw = dynamic_cast<juce::AudioParameterBool*> (p);
            ASSERT_NE (sw, nullptr);
            EXPECT_EQ (sw->get(), row.defaultValue != 0);
            // Comparing the two booleans catches both a fixed switch that lacks the type and an
            // ordinary switch that has it.
            EXPECT_EQ (dynamic_cast<juce::AudioParameterBoolNoAut*> (p) != nullptr, row.kind == Kind::fixedSwitch);
        }
    }
}

TEST_F (ParameterLayoutTest, SourceRowsForEverySource)
{
    const juce::StringArray rateTexts { "1/128", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16",
                                        "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/2T", "1/4D",
                                        "1/2", "1/1T", "1/2D", "1/1", "1/1D", "2/1", "3/1", "4/1",
                                        "5/1", "6/1", "7/1", "8/1", "12/1", "16/1", "24/1", "32/1" };

    for (int n = 1; n <= 8; ++n)
    {
        // Each source takes nine slots. For n = 2, first is 93: isOn, sync, freq and shape sit at
        // 93 to 96 and rate at 97. Freq's companions sit at 98 and 99, and rate's at 100 and 101.
        const int first = 84 + 9 * (n - 1);
        const auto s = juce::String (n);
        SCOPED_TRACE (n);

        auto* isOn = dynamic_cast<juce::AudioParameterBool*> (at (first));
        ASSERT_NE (isOn, nullptr);
        EXPECT_EQ (idOf (isOn), "isOn_lfo-" + s);
        EXPECT_EQ (isOn->getName (100), "isOn_lfo-" + s);
        EXPECT_FALSE (isOn->get());

        auto* sync = dynamic_cast<juce::AudioParameterChoice*> (at (first + 1));
        ASSERT_NE (sync, nullptr);
        EXPECT_EQ (idOf (sync), "syncChoice_lfo-" + s);
        EXPECT_EQ (sync->getName (100), "syncChoice_lfo-" + s);
        EXPECT_EQ (sync->choices, juce::StringArray ({ "Free", "Sync" }));
        EXPECT_EQ (sync->getIndex(), 0);

        expectFloat (first + 2, "freq_lfo-" + s, "freq_lfo-" + s, 0.0f, 20.0f, 0.01f, 0.4f, 1.0f, " Hz");

        auto* shape = dynamic_cast<juce::AudioParameterChoice*> (at (first + 3));
        ASSERT_NE (shape, nullptr);
        EXPECT_EQ (idOf (shape), "shape_lfo-" + s);
        EXPECT_EQ (shape->choices, juce::StringArray ({ "Draw", "Chaos", "Step" }));
        EXPECT_EQ (shape->getIndex(), 0);

        auto* rate = dynamic_cast<juce::AudioParameterChoice*> (at (first + 4));
        ASSERT_NE (rate, nullptr);
        EXPECT_EQ (idOf (rate), "rate_lfo-" + s);
        EXPECT_EQ (rate->choices, rateTexts);
        EXPECT_EQ (rate->getIndex(), 16);   // "1/2"

        // Source companions are named after the id plus the suffix, with no space. Effect rows
        // instead use the display name plus " LFO num".
        expectCompanions (first + 4, "freq_lfo-" + s, "freq_lfo-" + s + "LFOnum", "freq_lfo-" + s + "LFOamount");
        // Rate's companions come after freq's two slots, so they start at first + 7, not directly
        // after rate.
        expectCompanions (first + 6, "rate_lfo-" + s, "rate_lfo-" + s + "LFOnum", "rate_lfo-" + s + "LFOamount");
    }
}

// set::insert returns false as its second value for a repeated key, so any duplicate id or name
// fails and is printed.
TEST_F (ParameterLayoutTest, IdsAndNamesAreUniqueAndCarryVersionHintOne)
{
    std::set<juce::String> ids, names;

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Every parameter must be ranged, which the fixture's at() relies on when it casts.
        ASSERT_NE (ranged, nullptr);
        EXPECT_TRUE (ids.insert (ranged->getParameterID()).second) << ranged->getParameterID();
        EXPECT_TRUE (names.insert (ranged->getName (100)).second) << ranged->getName (100);
        EXPECT_EQ (ranged->getVersionHint(), 1) << ranged->getParameterID();
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F (ParameterLayoutTest, OnlyTripletAndDottedAreNotAutomatable)
{
    juce::StringArray fixed;
    for (auto* p : processor.getParameters())
        if (! p->isAutomatable())
            fixed.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());

    // The order is part of the check: Triplet (position 81) is expected before Dotted (82).
    EXPECT_EQ (fixed, juce::StringArray ({ "Triplet", "Dotted" }));
}

TEST_F (ParameterLayoutTest, ShapeTextsFollowTheEngineOrder)
{
    auto* shape = processor.apvts.getParameter ("shape_lfo-1");
    EXPECT_EQ (shape->getCurrentValueAsText(), "Draw");

    const char* expected[] = { "Draw", "Chaos", "Step" };
    for (int index = 0; index < 3; ++index)
    {
        // The plain value of a choice is its index, so 0, 1 and 2 should give the three texts in
        // table order.
        processor.setPlain ("shape_lfo-1", (float) index);
        EXPECT_EQ (shape->getCurrentValueAsText(), expected[index]);
    }
}

TEST_F (ParameterLayoutTest, StepsOfDelayPitchAndMidiTrans)
{
    // "Delay" has no interval: any value in range stays as set.
    processor.setPlain ("Delay", 13.337f);
    EXPECT_NEAR (processor.raw ("Delay"), 13.337f, 1.0e-4f);

    // "Pitch" and "MidiTrans" step by 1: 60.4 -> 60, 3.6 -> 4.
    processor.setPlain ("Pitch", 60.4f);
    // Stepping rounds to the nearest multiple of the interval, starting from the range start of
    // 12. So 60.4 gives 60, and for MidiTrans (starting at -24) 3.6 gives 4.
    EXPECT_FLOAT_EQ (processor.raw ("Pitch"), 60.0f);
    processor.setPlain ("MidiTrans", 3.6f);
    EXPECT_FLOAT_EQ (processor.raw ("MidiTrans"), 4.0f);
}

// 39 is the 23 modulatable effect floats plus freq and rate for each of the 8 sources. MidiTrans
// is not included, so Release is index 22, and rate_lfo-8 is 23 + 15 = 38.
TEST (ParameterTableIds, ModulatableIdsAreTheThirtyNineWithCompanions)
{
    const auto ids = ParameterTable::modulatableParameterIds();
    ASSERT_EQ (ids.size(), 39);
    EXPECT_EQ (ids[0], "InputGain");
    EXPECT_EQ (ids[22], "Release");
    EXPECT_EQ (ids[23], "freq_lfo-1");
    EXPECT_EQ (ids[24], "rate_lfo-1");
    EXPECT_EQ (ids[38], "rate_lfo-8");

    // A plain TEST has no fixture, so this test builds its own processor to check that each id has
    // both companions.
    ParameterTestProcessor processor;
    for (const auto& id : ids)
    {
        EXPECT_NE (processor.apvts.getParameter (id + "LFOnum"), nullptr) << id;
        EXPECT_NE (processor.apvts.getParameter (id + "LFOamount"), nullptr) << id;
    }
}
