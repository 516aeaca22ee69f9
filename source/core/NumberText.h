#pragma once

#include <charconv>
#include <limits>
#include <string_view>

#include <juce_core/juce_core.h>

// Numbers that come from outside (project files, presets) are read here: std::from_chars knows no
// locale and has no undefined behaviour on absurd exponents, where the framework's own reader
// overflows a signed integer.
namespace NumberText
{
// Reads the decimal number at the start of text, the way the framework's getDoubleValue reads
// well-formed numbers: leading blanks and one '+' are skipped, the longest number is taken and
// whatever follows it is ignored; no number at all reads as 0. "nan" and "inf" read as themselves,
// and a number a double cannot hold (1e9999999999, 1e-9999999999) reads as NaN, so that callers
// apply their rule for non-finite values.
inline double read (std::string_view text) noexcept
{
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-')
        ++start;

    double value = 0.0;
    const auto* first = text.data() + start;
    const auto result = std::from_chars (first, text.data() + text.size(), value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

inline std::string_view view (const juce::String& text) noexcept
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

inline double read (const juce::String& text) noexcept
{
    return read (view (text));
}

// A property read as a number: a number stays itself, a text goes through read(), anything else is 0.
inline double read (const juce::var& v) noexcept
{
    if (v.isString())
        return read (v.toString());
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return static_cast<double> (v);
    return 0.0;
}

// A text with a leading minus whose digits are all zero ("-0.00", "-0") loses the minus: a value that
// rounds to zero is shown as zero, whichever side of it the value lies on.
inline juce::String withoutNegativeZero (const juce::String& text)
{
    if (! text.startsWithChar ('-') || ! text.containsAnyOf ("0123456789"))
        return text;
    for (auto p = text.getCharPointer() + 1; ! p.isEmpty(); ++p)
        if (juce::CharacterFunctions::isDigit (*p) && *p != '0')
            return text;
    return text.substring (1);
}

// The value with a fixed number (at least one) of decimals, as the framework writes it, never as a negative
// zero.
inline juce::String fixed (double value, int decimals)
{
    return withoutNegativeZero (juce::String (value, decimals));
}
} // namespace NumberText
