#pragma once

#include <array>
#include <cmath>
#include <string_view>

#include <juce_data_structures/juce_data_structures.h>

#include "core/NumberText.h"

// The small tree each modulation source keeps in the parameter tree's state ("LFO_1" .. "LFO_8"):
// its drawn curve, its step sequence and the flavour of its random curve.
namespace SourceTree
{
inline constexpr const char* wtPoints = "WTpoints";         // "x,y;" per breakpoint
inline constexpr const char* wtExp = "WTexp";               // "POL;" or "EXP;" then "x,y;" per handle
inline constexpr const char* steps = "Steps";               // "v;" x 64, v in -1..1
inline constexpr const char* numSteps = "NumSteps";         // 2..64
inline constexpr const char* stepsSeqMode = "StepsSeqMode"; // 1 "Cycle", 2 "Step"
inline constexpr const char* chaosMode = "ChaosMode";       // 1 "Hold", 2 "Linear", 3 "Curve"

inline constexpr const char* defaultPoints = "0,0.5;128,1;256,0.5;384,0;511,0.5;";
inline constexpr const char* defaultCurve = "POL;64,0.85;192,0.85;320,0.15;448,0.15;";
inline constexpr int defaultNumSteps = 8;
inline constexpr int defaultStepsSeqMode = 1;
inline constexpr int defaultChaosMode = 1;
juce::String defaultStepsText();  // "0;" written 64 times

// "LFO_" + source id, e.g. treeType ("3") == "LFO_3".
juce::Identifier treeType (const juce::String& sourceId);

// A new source tree holding the six properties at their defaults.
juce::ValueTree createDefaultTree (const juce::String& sourceId);

// The one writer of numbers inside the state texts: the value with six significant digits, no
// trailing zeros, cut to its first five characters (1/3 -> "0.333", -0.123456 -> "-0.12",
// 127.75 -> "127.7"). Always uses '.' whatever the process locale. A magnitude that six
// significant digits can only show with an exponent below 0.0001 is written "0" (the cut would drop
// the exponent and turn it into a large number); NaN and infinities are written "0" as well.
juce::String formatNumber (double value);

// Reads a numeric property the way the engine does: missing -> 0, a text as its leading number.
double readNumber (const juce::ValueTree& tree, const char* property);

// A 512-point curve needs a few KB; a text above this bound is malformed, and the source takes its
// defaults instead (reading it would only stall the thread that loads it). So is a text holding
// anything but printable ASCII other than '"', '&', '<' and '>': this plug-in writes numbers and
// separators only, and those characters would grow many times over as XML references at every save.
inline constexpr size_t maxTextBytes = 64 * 1024;
bool isWellFormedText (const juce::String& text) noexcept;

// The readers of the texts, in one pass over the UTF-8 bytes (',' and ';' never occur inside a
// multi-byte character). A number that is not finite reads as 0.
inline double finiteNumber (std::string_view text) noexcept
{
    const double v = NumberText::read (text);
    return std::isfinite (v) ? v : 0.0;
}

// "x,y;" pairs: "," takes the pending number as x, ";" hands (x, pending number) to onPair. x starts
// at the given value and is returned as it ends. Text after the last ";" is ignored.
template <typename OnPair>
double readPairs (std::string_view text, double x, OnPair&& onPair)
{
    size_t numberStart = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];

        if (c == ',')
        {
            x = finiteNumber (text.substr (numberStart, i - numberStart));
            numberStart = i + 1;
        }
        else if (c == ';')
        {
            onPair (x, finiteNumber (text.substr (numberStart, i - numberStart)));
            numberStart = i + 1;
        }
    }
    return x;
}

// "v;" values into 64 entries (missing ones 0); values past the 64th overwrite the last entry.
std::array<float, 64> readSteps (std::string_view text) noexcept;
} // namespace SourceTree
