/*
 * Turns a slider value into display text. The constructor splits one flat text list into five
 * tables (note names and four kinds of note length). getTextFromValue chooses a table by the text
 * suffix and scales the value to an index. Without a table suffix, it uses textFromValueFunction
 * or numbers with a unit.
 */
#include "ui/controls/CustomSlider.h"

#include "core/NumberText.h"

#include <cmath>
#include <iterator>

namespace
{
// Every text of the five tables, in the order notes, simple, triplet, dotted, dot_trip.
const char* const valueTexts[] = {
    "C-2", "C#-2", "D-2", "D#-2", "E-2", "F-2", "F#-2", "G-2", "G#-2", "A-2", "A#-2", "B-2",
    "C-1", "C#-1", "D-1", "D#-1", "E-1", "F-1", "F#-1", "G-1", "G#-1", "A-1", "A#-1", "B-1",
    "C0", "C#0", "D0", "D#0", "E0", "F0", "F#0", "G0", "G#0", "A0", "A#0", "B0",
    "C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A1", "A#1", "B1",
    "C2", "C#2", "D2", "D#2", "E2", "F2", "F#2", "G2", "G#2", "A2", "A#2", "B2",
    "C3", "C#3", "D3", "D#3", "E3", "F3", "F#3", "G3", "G#3", "A3", "A#3", "B3",
    "C4", "C#4", "D4", "D#4", "E4", "F4", "F#4", "G4", "G#4", "A4", "A#4", "B4",
    "C5", "C#5", "D5", "D#5", "E5", "F5", "F#5", "G5", "G#5", "A5", "A#5", "B5",
    "C6",
    "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1",
    "1/128", "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2T", "1/2", "1/1T",
    "1/1", "2/1",
    "1/128", "1/64", "1/64D", "1/32", "1/32D", "1/16", "1/16D", "1/8", "1/8D", "1/4", "1/4D", "1/2", "1/2D",
    "1/1", "2/1",
    "1/128", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16", "1/8T", "1/16D", "1/8", "1/4T",
    "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1T", "1/2D", "1/1", "2/1",
};
// The sizes must follow the table order in the constructor, because the texts are dealt out
// consecutively.
constexpr int tableSizes[] = { 97, 9, 15, 15, 21 };
static_assert (std::size (valueTexts) == 97 + 9 + 15 + 15 + 21, "table sizes and texts disagree");

// Out-of-range indexes give an empty text instead of reading past the table.
juce::String entry (const juce::StringArray& table, double index)
{
    // Compared as a double first so that huge or NaN values cannot overflow the conversion.
    if (! (index >= 0.0 && index < (double) table.size()))
        return {};
    return table[(int) index];
}

juce::String fixed2 (double value)
{
    return NumberText::fixed (value, 2);
}
} // namespace

CustomSlider::CustomSlider()
{
    juce::StringArray* tables[] = { &noteNames, &simpleValues, &tripletValues, &dottedValues, &dotTripValues };
    int next = 0;
    // Reads valueTexts with one running index, so table t starts where table t − 1 ended.
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < tableSizes[t]; ++i)
            tables[t]->add (valueTexts[next++]);
}

void CustomSlider::valueChanged()
{
    // Keeps the latest value as a float on every change.
    lastValue = (float) getValue();
}

juce::String CustomSlider::getTextFromValue (double v)
{
    const auto suffix = getTextValueSuffix();

    if (suffix.isEmpty() && textFromValueFunction != nullptr)
        return textFromValueFunction (v);
    if (suffix == "note")
        return entry (noteNames, std::trunc (v));
    if (suffix == "simple")
        return entry (simpleValues, std::trunc (v * 8.0 / 20.0));
    if (suffix == "triplet")
        return entry (tripletValues, std::round (v * 14.0 / 20.0));
    if (suffix == "dotted")
        return entry (dottedValues, std::round (v * 14.0 / 20.0));
    if (suffix == "dot_trip")
        return entry (dotTripValues, std::trunc (v * 20.0 / 20.0));

    // A value of 1500 with " Hz" is shown as 1.5 formatted plus " kHz".
    if (v >= 1000.0)
    {
        if (suffix == " Hz")
            return fixed2 (v / 1000.0) + " kHz";
        if (suffix == " ms")
            return fixed2 (v / 1000.0) + " s";
    }
    return fixed2 (v) + suffix;
}
