#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
// A switch the host may not automate ("Triplet", "Dotted"); everything else is AudioParameterBool's.
class AudioParameterBoolNoAut : public AudioParameterBool
{
public:
    using AudioParameterBool::AudioParameterBool;
    ~AudioParameterBoolNoAut() override;
    bool isAutomatable() const override;
};
} // namespace juce

// The plug-in's 155 host parameters in host order: 37 effect parameters (each modulatable one followed
// by its "LFOnum" and "LFOamount" companions), then nine parameters for each modulation source 1..8.
// Every call builds new parameter objects. Every ID carries version hint 1.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

namespace ParameterTable
{
inline constexpr int numParameters = 155;
inline constexpr int numSources = 8;

// Suffixes of a modulatable parameter's two companions.
inline constexpr const char* lfoNumSuffix = "LFOnum";
inline constexpr const char* lfoAmountSuffix = "LFOamount";
inline constexpr int noSource = 9;   // "LFOnum" value meaning "not modulated"

// The texts of the "rate_lfo-" choices, index 0..31 (cycle lengths in relativeTempoRescale).
juce::StringArray rateChoiceTexts();

// The 39 modulatable IDs in host order: the 23 effect parameters, then "freq_lfo-" n and
// "rate_lfo-" n for n = 1..8.
juce::StringArray modulatableParameterIds();

// ID of one of a source's own parameters: sourceParameterId ("freq_lfo-", 3) == "freq_lfo-3".
juce::String sourceParameterId (const char* base, int sourceNumber);
} // namespace ParameterTable
