/*
 * Tests the helpers that store each modulation source in the parameter state. Constructing an
 * LFOProcessor on a test processor appends eight "LFO_n" trees, each with six default properties.
 * SourceTree::formatNumber cuts numbers to at most five characters, always with a dot as the
 * decimal mark, and readNumber returns 0 when a property is absent. The step text written by
 * formatNumber is also read back through VRX_LFO to check the round trip.
 */
#include <gtest/gtest.h>

#include <limits>
#include <locale>

#include "modulation/LFOProcessor.h"
#include "modulation/SourceTree.h"
#include "support/ParameterTestProcessor.h"

namespace
{
// Makes the process's C++ locale one that writes a decimal comma, as some hosts' locales do.
struct CommaDecimalLocale
{
    // Overrides only the decimal point, so the rest of the classic locale's number formatting
    // stays as it is.
    struct Punct : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };

    // std::locale::global returns the locale it replaces, so the member keeps exactly what the
    // destructor must put back.
    CommaDecimalLocale() : previous (std::locale::global (std::locale (std::locale::classic(), new Punct))) {}
    ~CommaDecimalLocale() { std::locale::global (previous); }

    std::locale previous;
};
} // namespace

TEST (SourceTree, FreshInstanceHoldsEightDefaultTrees)
{
    ParameterTestProcessor processor;
    LFOProcessor engine (&processor.apvts);

    const auto xml = processor.apvts.copyState().createXml();
    ASSERT_NE (xml, nullptr);

    // The XML copy turns each child tree into an element named by its type and each property into
    // an attribute.
    for (int n = 1; n <= 8; ++n)
    {
        SCOPED_TRACE (n);
        auto* element = xml->getChildByName ("LFO_" + juce::String (n));
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getNumAttributes(), 6);
        EXPECT_EQ (element->getStringAttribute ("WTpoints"), "0,0.5;128,1;256,0.5;384,0;511,0.5;");
        EXPECT_EQ (element->getStringAttribute ("WTexp"), "POL;64,0.85;192,0.85;320,0.15;448,0.15;");
        // Sixty-four step entries, each written as "0;".
        EXPECT_EQ (element->getStringAttribute ("Steps"), juce::String::repeatedString ("0;", 64));
        EXPECT_EQ (element->getStringAttribute ("NumSteps"), "8");
        EXPECT_EQ (element->getStringAttribute ("StepsSeqMode"), "1");
        EXPECT_EQ (element->getStringAttribute ("ChaosMode"), "1");
    }

    // Appended in order after whatever the state held: "LFO_1" first, "LFO_8" last.
    const auto state = processor.apvts.state;
    // Indexing from the end makes the check hold however many children the state had before the
    // engine was built.
    EXPECT_EQ (state.getChild (state.getNumChildren() - 8).getType().toString(), "LFO_1");
    EXPECT_EQ (state.getChild (state.getNumChildren() - 1).getType().toString(), "LFO_8");
}

struct NumberCase
{
    double value;
    const char* text;
};

class SourceTreeNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P (SourceTreeNumbers, SixDigitsCutToFiveCharacters)
{
    // The text is cut, not rounded. For example, "127.75" becomes "127.7". Exponent forms and
    // non-finite values become "0".
    EXPECT_EQ (SourceTree::formatNumber (GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (SourceTree, SourceTreeNumbers, ::testing::Values (
    NumberCase { 1.0 / 3.0, "0.333" },      // "0.333333" cut
    NumberCase { -0.123456, "-0.12" },      // "-0.123456" cut
    NumberCase { 127.75, "127.7" },         // cut, not rounded
    NumberCase { 0.85, "0.85" },
    NumberCase { 128.0, "128" },            // whole numbers have no point
    NumberCase { 0.1, "0.1" },
    NumberCase { -1.0, "-1" },
    NumberCase { 511.0, "511" },
    NumberCase { 0.0001, "0.000" },         // still plain: "0.0001" cut
    NumberCase { 1.5e-5, "0" },             // "1.5e-05" would be cut to "1.5e-" and read back as 1.5
    NumberCase { -2.0e-7, "0" },
    NumberCase { std::numeric_limits<double>::quiet_NaN(), "0" },
    NumberCase { std::numeric_limits<double>::infinity(), "0" }));

TEST (SourceTree, SmallNumbersNeverReadBackLarge)
{
    for (double v : { 1.5e-5, 9.99e-5, -3.0e-6, 1.0e-300, 0.00012345, 0.000099999 })
    {
        // The worst case in this list is 0.00012345, which is written as "0.000" and so comes back
        // 0.00012345 away from the input, inside the 1e-3 bound.
        const double back = SourceTree::formatNumber (v).getDoubleValue();
        EXPECT_LE (std::abs (back - v), 1.0e-3) << v << " came back as " << back;
    }
}

TEST (SourceTree, WriterIgnoresTheProcessLocale)
{
    CommaDecimalLocale comma;

    // The framework's double-to-text follows the global locale: this is what breaks "," and ";" texts.
    ASSERT_EQ (juce::String (0.5), "0,5") << "the comma locale did not take effect";

    // These give the same texts as under the classic locale, though juce::String just produced
    // "0,5".
    EXPECT_EQ (SourceTree::formatNumber (0.5), "0.5");
    EXPECT_EQ (SourceTree::formatNumber (1.0 / 3.0), "0.333");
    EXPECT_EQ (SourceTree::formatNumber (-0.123456), "-0.12");
}

TEST (SourceTree, WrittenStepsReadBackThroughTheSource)
{
    // One third, -0.123456 and 0.1 as the step editor writes them, then read by the source:
    // (0.333 + 1) / 2 = 0.6665, (-0.12 + 1) / 2 = 0.44, (0.1 + 1) / 2 = 0.55.
    juce::String text;
    for (double v : { 1.0 / 3.0, -0.123456, 0.1 })
        text << SourceTree::formatNumber (v) << ";";
    EXPECT_EQ (text, "0.333;-0.12;0.1;");

    // The arguments after the text are the step count and the step mode. The count of 8 covers the
    // three values written here.
    VRX_LFO lfo ("1", true, 1.0, 1);
    lfo.setStepTableFromString (text, 8.0f, 0);
    EXPECT_FLOAT_EQ (lfo.stepTable[0], 0.6665f);
    EXPECT_FLOAT_EQ (lfo.stepTable[1], 0.44f);
    EXPECT_FLOAT_EQ (lfo.stepTable[2], 0.55f);
}

TEST (SourceTree, MissingPropertiesReadAsZero)
{
    juce::ValueTree tree ("LFO_1");
    tree.setProperty ("NumSteps", "12", nullptr);
    tree.setProperty ("ChaosMode", 3, nullptr);
    // A property stored as the string "12" and one stored as the number 3 are read the same way.
    EXPECT_DOUBLE_EQ (SourceTree::readNumber (tree, "NumSteps"), 12.0);
    EXPECT_DOUBLE_EQ (SourceTree::readNumber (tree, "ChaosMode"), 3.0);
    EXPECT_DOUBLE_EQ (SourceTree::readNumber (tree, "StepsSeqMode"), 0.0);
    // A default-constructed tree has no properties at all, so it reads as 0 too.
    EXPECT_DOUBLE_EQ (SourceTree::readNumber (juce::ValueTree(), "NumSteps"), 0.0);
}
