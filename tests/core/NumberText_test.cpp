/*
 * Checks NumberText::read, which takes the leading number of a text or a var, and
 * NumberText::fixed and withoutNegativeZero, which format values and drop the minus from a result
 * whose digits are all zero. The parameterised cases pin down leading spaces, signs, trailing
 * junk, missing numbers and values that read as non-finite.
 */
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "core/NumberText.h"

namespace
{
struct NumberCase
{
    const char* text;
    double expected;   // NaN: not finite
};

void PrintTo (const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberTextRead : public ::testing::TestWithParam<NumberCase> {};
} // namespace

TEST_P (NumberTextRead, ReadsTheLeadingNumber)
{
    const auto& c = GetParam();
    const double v = NumberText::read (std::string_view (c.text));

    if (std::isnan (c.expected))
        EXPECT_FALSE (std::isfinite (v)) << v;
    else
        EXPECT_DOUBLE_EQ (v, c.expected);
}

// A dangling exponent, as in 1.5e-, is ignored; text with no number, or +-2, reads as 0; an
// exponent too large in either direction reads as non-finite.
INSTANTIATE_TEST_SUITE_P (Cases, NumberTextRead, ::testing::Values (
    NumberCase { "0.333", 0.333 },
    NumberCase { "-0.12", -0.12 },
    NumberCase { "127.7", 127.7 },
    NumberCase { "  12", 12.0 },
    NumberCase { "+3", 3.0 },
    NumberCase { "1.5abc", 1.5 },
    NumberCase { ".5", 0.5 },
    NumberCase { "1e3", 1000.0 },
    NumberCase { "1.5e-", 1.5 },
    NumberCase { "", 0.0 },
    NumberCase { "abc", 0.0 },
    NumberCase { "-", 0.0 },
    NumberCase { "+-2", 0.0 },
    NumberCase { "nan", NAN },
    NumberCase { "-inf", NAN },
    NumberCase { "1e9999999999", NAN },
    NumberCase { "-1e9999999999", NAN },
    NumberCase { "1e-9999999999", NAN }));

TEST (NumberTextHostile, HugeExponentsAndLongDigitRunsReadWithoutHarm)
{
    EXPECT_FALSE (std::isfinite (NumberText::read (juce::String ("1e") + juce::String::repeatedString ("9", 5000))));
    // The 1 sits at the 5001st decimal place, which is 1e-5001, and e5000 brings it back to 0.1.
    EXPECT_DOUBLE_EQ (NumberText::read (juce::String ("0.") + juce::String::repeatedString ("0", 5000) + "1e5000"), 1.0e-1);
    EXPECT_DOUBLE_EQ (NumberText::read (juce::var ("2.5")), 2.5);
    EXPECT_DOUBLE_EQ (NumberText::read (juce::var (4)), 4.0);
    EXPECT_DOUBLE_EQ (NumberText::read (juce::var()), 0.0);
}

// Fixed decimals as the framework writes them, except that a text whose digits are all zero loses its minus.
TEST (NumberTextFixed, AValueThatRoundsToZeroHasNoMinusSign)
{
    // -0.004 rounds to two zero decimals and loses its minus, while -0.005001 rounds to -0.01 and
    // keeps it.
    struct Case { double value; int decimals; const char* text; };
    const Case cases[] = {
        { -0.0, 2, "0.00" },       { -0.004, 2, "0.00" },   { -1.0e-7, 2, "0.00" },  { -0.005001, 2, "-0.01" },
        { -0.04, 1, "0.0" },        { -0.06, 1, "-0.1" },    { 0.004, 2, "0.00" },    { -72.0, 2, "-72.00" },
        { -0.00001, 4, "0.0000" },  { -0.0001, 4, "-0.0001" }, { 36.0, 1, "36.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NumberText::fixed (c.value, c.decimals), juce::String (c.text)) << c.value << ", " << c.decimals;

    EXPECT_EQ (NumberText::withoutNegativeZero ("-0.00 dB"), "0.00 dB");
    EXPECT_EQ (NumberText::withoutNegativeZero ("-0.01 dB"), "-0.01 dB");
    // A lone minus has no zero digits to clear, so it stays.
    EXPECT_EQ (NumberText::withoutNegativeZero ("-"), "-");
}
