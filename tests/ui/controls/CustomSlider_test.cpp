/*
 * Checks how CustomSlider and NumberBoxComplex turn a value into display text. A parameterised
 * table drives getTextFromValue through each rule chosen by setTextValueSuffix: note names,
 * simple, triplet, dotted and dot_trip divisions, and unit suffixes printed with two decimals.
 * Values outside a rule's table must give an empty string. Further tests pin the size and some
 * entries of each lookup table, show that any suffix in the table is used in place of
 * textFromValueFunction, and check that lastValue follows setValue. The last test checks that
 * NumberBoxComplex's constructor arguments become the name, range, value, double-click value and
 * decimal format.
 */
#include "ui/controls/CustomSlider.h"
#include "ui/controls/NumberBoxComplex.h"

#include <gtest/gtest.h>

// One row of the display table: suffix selects the rule, value goes to getTextFromValue, and
// expected is the exact text, empty where the index falls outside the rule's table.
struct TextCase
{
    const char* suffix;
    double value;
    const char* expected;
};

class CustomSliderText : public ::testing::TestWithParam<TextCase> {};

// Each row builds a fresh slider, so no suffix or text function carries over from another row.
TEST_P (CustomSliderText, DisplayRule)
{
    const auto& c = GetParam();
    CustomSlider slider;
    slider.setTextValueSuffix (c.suffix);
    EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.expected))
        << "suffix '" << c.suffix << "' value " << c.value;
}

// Worked rows: 61.9 gives C#3, so the note index is truncated to 61; simple 12.5 x 8 / 20 = 5
// gives "1/4"; triplet (10 + 10/7) x 14 / 20 = 8 gives "1/4T"; dotted (30/7) x 14 / 20 = 3 gives
// "1/32"; dot_trip -0.5 truncates to 0 and picks "1/128", while -1 stays -1 and gives empty.
INSTANTIATE_TEST_SUITE_P (
    Tables, CustomSliderText,
    ::testing::Values (
        // MIDI note names: octave = note div 12 - 2.
        TextCase { "note", 60.0, "C3" }, TextCase { "note", 96.0, "C6" }, TextCase { "note", 12.0, "C-1" },
        TextCase { "note", 0.0, "C-2" }, TextCase { "note", 61.9, "C#3" }, TextCase { "note", 70.0, "A#3" },
        TextCase { "note", 97.0, "" }, TextCase { "note", -1.0, "" },
        // simple: trunc (v x 8 / 20)
        TextCase { "simple", 20.0, "2/1" }, TextCase { "simple", 0.0, "1/128" },
        TextCase { "simple", 12.5, "1/4" }, TextCase { "simple", 22.5, "" },
        // triplet and dotted: v x 14 / 20 rounded, halves away from zero
        TextCase { "triplet", 10.0, "1/8" }, TextCase { "triplet", 10.0 + 10.0 / 7.0, "1/4T" },
        TextCase { "triplet", 20.0, "2/1" }, TextCase { "triplet", 0.5, "1/128" },   // 0.35 -> 0
        TextCase { "triplet", 3.75, "1/32" }, TextCase { "triplet", 3.5, "1/32T" },  // 2.625 -> 3, 2.45 -> 2
        TextCase { "dotted", 10.0 + 10.0 / 7.0, "1/8D" }, TextCase { "dotted", 30.0 / 7.0, "1/32" },
        TextCase { "dotted", 22.0, "" },
        // dot_trip: trunc (v)
        TextCase { "dot_trip", 10.0, "1/8" }, TextCase { "dot_trip", 12.0, "1/8D" },
        TextCase { "dot_trip", 20.0, "2/1" }, TextCase { "dot_trip", 21.0, "" }, TextCase { "dot_trip", -0.5, "1/128" },
        TextCase { "dot_trip", -1.0, "" },
        // units: 2 decimals; Hz and ms switch to kHz and s from 1000 up
        TextCase { " Hz", 2.5, "2.50 Hz" }, TextCase { " Hz", 999.99, "999.99 Hz" },
        TextCase { " Hz", 1000.0, "1.00 kHz" }, TextCase { " Hz", 22000.0, "22.00 kHz" },
        TextCase { " ms", 2000.0, "2.00 s" }, TextCase { " ms", 999.0, "999.00 ms" },
        TextCase { " dB", -72.0, "-72.00 dB" }, TextCase { " %", -12.5, "-12.50 %" },
        TextCase { "", 50.0, "50.00" }));

// The sizes bound each rule's index: 97 note names cover 0 to 96, so 97 is empty; simple 22.5 x 8
// / 20 = 9 is one past its 9 entries; dotted 22 x 14 / 20 = 15.4 rounds to 15, past its 15
// entries; dot_trip 21 is past its 21.
TEST (CustomSlider, TablesHoldEveryEntry)
{
    CustomSlider slider;
    EXPECT_EQ (slider.noteNames.size(), 97);
    EXPECT_EQ (slider.simpleValues.size(), 9);
    EXPECT_EQ (slider.tripletValues.size(), 15);
    EXPECT_EQ (slider.dottedValues.size(), 15);
    EXPECT_EQ (slider.dotTripValues.size(), 21);
    EXPECT_EQ (slider.noteNames[96], "C6");
    EXPECT_EQ (slider.simpleValues[0], "1/128");
    EXPECT_EQ (slider.tripletValues[14], "2/1");
    EXPECT_EQ (slider.dottedValues[12], "1/2D");
    EXPECT_EQ (slider.dotTripValues[20], "2/1");
}

// With no suffix set, textFromValueFunction decides the text; once a note or unit suffix is set,
// the suffix rule wins even though the function is still assigned.
TEST (CustomSlider, TextFunctionDecidesOnlyWithoutSuffix)
{
    CustomSlider slider;
    slider.textFromValueFunction = [] (double v) { return "fn " + juce::String (v); };
    EXPECT_EQ (slider.getTextFromValue (3.0), "fn 3");
    slider.setTextValueSuffix ("note");
    EXPECT_EQ (slider.getTextFromValue (60.0), "C3");
    slider.setTextValueSuffix (" Hz");
    EXPECT_EQ (slider.getTextFromValue (1500.0), "1.50 kHz");
}

// The range is set first because 12.5 lies outside a juce::Slider's default range of 0 to 10 and
// would be clamped.
TEST (CustomSlider, RemembersTheLastValue)
{
    CustomSlider slider;
    EXPECT_EQ (slider.lastValue, 0.0f);
    slider.setRange (0.0, 20.0);
    slider.setValue (12.5, juce::sendNotificationSync);
    EXPECT_EQ (slider.lastValue, 12.5f);
}

TEST (NumberBoxComplex, FixedDecimalsThenSuffix)
{
    // Two decimal places and the suffix's own leading space give "25.00 %"; negative values keep
    // their sign.
    NumberBoxComplex amount ("AmountLfo", 0.0f, 100.0f, 50.0f, " %", 2, true);
    EXPECT_EQ (amount.getTextFromValue (25.0), "25.00 %");
    EXPECT_EQ (amount.getTextFromValue (-12.5), "-12.50 %");

    // With 0 decimals the value prints as a whole number, the interval comes out as 1, and the
    // start value 8 is also the double-click return value.
    NumberBoxComplex steps ("NumSteps", 2.0f, 64.0f, 8.0f, {}, 0, false);
    EXPECT_EQ (steps.getTextFromValue (16.0), "16");
    EXPECT_EQ (steps.getName(), "NumSteps");
    EXPECT_EQ (steps.getMinimum(), 2.0);
    EXPECT_EQ (steps.getMaximum(), 64.0);
    EXPECT_EQ (steps.getInterval(), 1.0);
    EXPECT_EQ (steps.getValue(), 8.0);
    EXPECT_EQ (steps.getDoubleClickReturnValue(), 8.0);
}
