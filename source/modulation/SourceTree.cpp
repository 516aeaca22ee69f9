/*
 * Builds the default state subtree of a modulation source and holds the helpers that write and
 * read the numbers inside its texts. createDefaultTree fills the six properties from the header's
 * defaults. formatNumber is the only writer. readNumber, isWellFormedText and readSteps are the
 * readers a source uses when it loads those texts.
 */
#include "modulation/SourceTree.h"

#include <charconv>
#include <algorithm>
#include <cmath>

juce::String SourceTree::defaultStepsText()
{
    // One "0;" per step, so a default text fills all 64 entries readSteps produces.
    return juce::String::repeatedString ("0;", 64);
}

juce::Identifier SourceTree::treeType (const juce::String& sourceId)
{
    return juce::Identifier ("LFO_" + sourceId);
}

juce::ValueTree SourceTree::createDefaultTree (const juce::String& sourceId)
{
    juce::ValueTree tree (treeType (sourceId));
    tree.setProperty (wtPoints, defaultPoints, nullptr);
    tree.setProperty (wtExp, defaultCurve, nullptr);
    tree.setProperty (steps, defaultStepsText(), nullptr);
    tree.setProperty (numSteps, defaultNumSteps, nullptr);
    tree.setProperty (stepsSeqMode, defaultStepsSeqMode, nullptr);
    tree.setProperty (chaosMode, defaultChaosMode, nullptr);
    return tree;
}

juce::String SourceTree::formatNumber (double value)
{
    if (! std::isfinite (value))
        return "0";

    // Six significant digits, shortest form, always with '.': to_chars ignores every locale.
    char text[32] = {};
    // The last byte is kept free for the terminator written next, and 31 characters hold any
    // six-digit general form with its sign and exponent.
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value, std::chars_format::general, 6);
    *result.ptr = 0;

    // Below 0.0001 the text carries an exponent that the five-character cut would drop ("1.5e-05" would
    // come back as 1.5); such a value is as good as 0 in a table of 0..1 values and 0..511 positions.
    if (std::abs (value) < 1.0 && juce::String (text).containsChar ('e'))
        return "0";

    // Short texts pass whole: 0.5 stays "0.5" and 511 stays "511", while 0.987654 becomes "0.987".
    return juce::String (text).substring (0, 5);
}

double SourceTree::readNumber (const juce::ValueTree& tree, const char* property)
{
    return NumberText::read (tree.getProperty (property));
}

bool SourceTree::isWellFormedText (const juce::String& text) noexcept
{
    const auto bytes = NumberText::view (text);
    // Both the bound and the range test work on UTF-8 bytes, so the limit counts bytes, and every
    // byte of a multi-byte character (0x80 and above) fails the range test.
    return bytes.size() <= maxTextBytes
        && std::all_of (bytes.begin(), bytes.end(), [] (char c)
                        { return c >= 0x20 && c <= 0x7e && c != '"' && c != '&' && c != '<' && c != '>'; });
}

std::array<float, 64> SourceTree::readSteps (std::string_view text) noexcept
{
    std::array<float, 64> values {};
    size_t index = 0;
    size_t numberStart = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == ';')
        {
            values[index] = static_cast<float> (finiteNumber (text.substr (numberStart, i - numberStart)));
            // The index stops at 63, so values[index] never goes past the array, and a text with
            // no ';' leaves every entry 0.
            index = std::min (index + 1, values.size() - 1);
            numberStart = i + 1;
        }
    }
    return values;
}
