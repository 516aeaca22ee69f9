/*
 * Builds the plug-in's list of host parameters. createParameterLayout pushes each parameter into
 * one vector through small add helpers, in the order the host sees them, and then moves them into
 * the layout it returns. addModulatableFloat adds each modulatable effect parameter and puts its
 * source-number and depth companions right after it. Each of the eight modulation sources adds its
 * five own parameters, plus companions for its frequency and its rate. modulatableParameterIds
 * lists by hand the same IDs that get companions, and rateChoiceTexts supplies the texts of every
 * source's rate choice.
 */
#include "core/ParameterTable.h"

#include <memory>
#include <vector>

namespace juce
{
AudioParameterBoolNoAut::~AudioParameterBoolNoAut() = default;

bool AudioParameterBoolNoAut::isAutomatable() const
{
    return false;
}
} // namespace juce

namespace
{
using Params = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

juce::ParameterID pid (const juce::String& id)
{
    return juce::ParameterID { id, 1 };
}

void addFloat (Params& params, const juce::String& id, const juce::String& name, float start, float end,
               float interval, float skew, float defaultValue, const juce::String& label = {})
{
    params.push_back (std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label)));
}

void addInt (Params& params, const juce::String& id, const juce::String& name, int min, int max, int defaultValue)
{
    params.push_back (std::make_unique<juce::AudioParameterInt> (pid (id), name, min, max, defaultValue));
}

void addBool (Params& params, const juce::String& id, const juce::String& name, bool defaultValue)
{
    params.push_back (std::make_unique<juce::AudioParameterBool> (pid (id), name, defaultValue));
}

void addFixedBool (Params& params, const juce::String& id, const juce::String& name, bool defaultValue)
{
    params.push_back (std::make_unique<juce::AudioParameterBoolNoAut> (pid (id), name, defaultValue));
}

void addChoice (Params& params, const juce::String& id, const juce::String& name, const juce::StringArray& texts,
                int defaultIndex)
{
    params.push_back (std::make_unique<juce::AudioParameterChoice> (pid (id), name, texts, defaultIndex));
}

// The source number (9 = none) and the depth that bind a modulation source to parameter id.
void addCompanions (Params& params, const juce::String& id, const juce::String& numName, const juce::String& amountName)
{
    addInt (params, id + ParameterTable::lfoNumSuffix, numName, 1, 9, ParameterTable::noSource);
    // Depth runs from -100 to 100 in steps of 0.01 and starts at 25. The source number starts at
    // noSource, so a new parameter is not modulated whatever its depth.
    addFloat (params, id + ParameterTable::lfoAmountSuffix, amountName, -100.0f, 100.0f, 0.01f, 1.0f, 25.0f);
}

void addModulatableFloat (Params& params, const juce::String& id, const juce::String& name, float start, float end,
                          float interval, float skew, float defaultValue, const juce::String& label = {})
{
    addFloat (params, id, name, start, end, interval, skew, defaultValue, label);
    // Companion names come from the display name, e.g. "Input Gain LFO num", while their IDs come
    // from the ID, e.g. "InputGainLFOnum".
    addCompanions (params, id, name + " LFO num", name + " LFO Amount");
}
} // namespace

juce::StringArray ParameterTable::rateChoiceTexts()
{
    // Index 16, "1/2", is the default of every source's rate choice, and a choice value is an
    // index, so reordering these texts changes what every stored rate means.
    return { "1/128", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16",
             "1/8T",  "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/2T", "1/4D",
             "1/2",   "1/1T", "1/2D", "1/1", "1/1D", "2/1", "3/1", "4/1",
             "5/1",   "6/1",  "7/1",  "8/1", "12/1", "16/1", "24/1", "32/1" };
}

juce::String ParameterTable::sourceParameterId (const char* base, int sourceNumber)
{
    // Plain concatenation with no separator, so the base must carry its own "-".
    return juce::String (base) + juce::String (sourceNumber);
}

juce::StringArray ParameterTable::modulatableParameterIds()
{
    // These IDs must be the same ones createParameterLayout gives companions, in the same order:
    // the 23 effect IDs passed to addModulatableFloat, then each source's frequency and rate, for
    // 23 + 2 × 8 = 39 IDs.
    juce::StringArray ids { "InputGain", "HighPassFreq", "LowPassFreq", "Prefilter", "DryWet", "Del1", "Del2",
                            "Delay", "Var", "Pitch", "VarPitch", "GainFreq", "ScrubFreq", "Randomness",
                            "Overdrive", "Feedback", "FeedbackAtten", "BandWidth", "Color", "OutputGain",
                            "Thresh", "Minimum", "Release" };
    for (int n = 1; n <= numSources; ++n)
    {
        ids.add (sourceParameterId ("freq_lfo-", n));
        ids.add (sourceParameterId ("rate_lfo-", n));
    }
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Params params;
    // Reserving the full count keeps the vector from reallocating while it fills.
    params.reserve (ParameterTable::numParameters);

    // Skew for the two delay times: the slider's middle gives 0.5³ × 8000 = 1000 ms.
    const float oneThird = 1.0f / 3.0f;

    // The order of these calls is the host order; adding or removing a parameter shifts every
    // index after it and means numParameters has to change too, or the count check at the end
    // fails.
    addModulatableFloat (params, "InputGain", "Input Gain", -72.0f, 36.0f, 0.01f, 1.0f, 0.0f, " dB");
    // The skew of 0.5 raises the normalised value to the power 1/0.5 = 2, so the slider's middle
    // gives 10 + 0.25 × 21990 = 5507.5 Hz rather than the range's midpoint.
    addModulatableFloat (params, "HighPassFreq", "High Pass Freq", 10.0f, 22000.0f, 0.01f, 0.5f, 10.0f, " Hz");
    addModulatableFloat (params, "LowPassFreq", "Low Pass Freq", 10.0f, 22000.0f, 0.01f, 0.5f, 22000.0f, " Hz");
    addModulatableFloat (params, "Prefilter", "Prefilter", 0.0f, 1.0f, 0.01f, 1.0f, 0.5f);
    addModulatableFloat (params, "DryWet", "DryWet", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f);
    addChoice (params, "DelayChooser", "Delay Chooser", { "Free", "Sync", "Pitch" }, 1);
    addBool (params, "OverdriverLimit", "Overdriver Limit", false);
    addBool (params, "StereoMode", "Stereo Mode", false);
    addBool (params, "PitchNoteMIDI", "Pitch MIDI Note", false);
    addModulatableFloat (params, "Del1", "Delay1", 0.0f, 8000.0f, 0.01f, oneThird, 2000.0f, " ms");
    addModulatableFloat (params, "Del2", "Delay2", 0.0f, 8000.0f, 0.01f, oneThird, 2000.0f, " ms");
    // Interval 0 leaves Delay continuous between 0 and 20 with no snapping.
    addModulatableFloat (params, "Delay", "Delay", 0.0f, 20.0f, 0.0f, 1.0f, 10.0f, "dot_trip");
    addModulatableFloat (params, "Var", "Var Delay", 0.0f, 100.0f, 0.01f, 0.5f, 0.0f, " %");
    addModulatableFloat (params, "Pitch", "Pitch", 12.0f, 96.0f, 1.0f, 1.0f, 48.0f, "note");
    addModulatableFloat (params, "VarPitch", "Var Pitch", 0.0f, 100.0f, 0.01f, 0.5f, 0.0f, " %");
    addModulatableFloat (params, "GainFreq", "Grain Freq", 1.0f, 1000.0f, 0.01f, 0.25f, 16.0f, " Hz");
    addModulatableFloat (params, "ScrubFreq", "Scrub Freq", 0.0f, 100.0f, 0.01f, 0.25f, 2.5f, " Hz");
    addModulatableFloat (params, "Randomness", "Randomness", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f);
    addModulatableFloat (params, "Overdrive", "Overdrive", 1.0f, 100.0f, 0.001f, 1.0f, 1.0f);
    addModulatableFloat (params, "Feedback", "Feedback", 0.0f, 2.0f, 0.01f, 1.0f, 0.5f);
    addModulatableFloat (params, "FeedbackAtten", "FeedDamp", 0.0f, 1.0f, 0.01f, 1.0f, 0.75f);
    addModulatableFloat (params, "BandWidth", "Band Width", 0.0f, 1.0f, 0.01f, 1.0f, 0.75f);
    addModulatableFloat (params, "Color", "Color", -1.0f, 1.0f, 0.01f, 1.0f, 0.0f);
    addModulatableFloat (params, "OutputGain", "Output Gain", -72.0f, 0.0f, 0.01f, 1.0f, 0.0f, " dB");
    addModulatableFloat (params, "Thresh", "Thresh", -48.0f, 3.0f, 0.01f, 1.0f, 0.0f, " dB");
    addModulatableFloat (params, "Minimum", "Minimum", -72.0f, 0.0f, 0.01f, 1.0f, -6.0f, " dB");
    addModulatableFloat (params, "Release", "Release", 1.0f, 3000.0f, 0.01f, 1.0f, 100.0f, " ms");
    addBool (params, "DuckGate", "Duck Gate", false);
    addBool (params, "DuckLinExp", "Duck Lin-Exp", true);
    addBool (params, "GateFbk", "Gate Fbk", false);
    addBool (params, "Cross", "Cross", false);
    addBool (params, "Glide", "Glide", false);
    // A float with step 1, not an AudioParameterInt, so it snaps to whole numbers from -24 to 24
    // and gets no companions.
    addFloat (params, "MidiTrans", "MidiTrans", -24.0f, 24.0f, 1.0f, 1.0f, 0.0f);
    addBool (params, "DelayMod", "Delay Mod", true);
    addFixedBool (params, "Triplet", "Triple", true);
    addFixedBool (params, "Dotted", "Dotted", true);
    addBool (params, "Percentage", "Percentage", false);

    const auto rateTexts = ParameterTable::rateChoiceTexts();

    // Each source adds nine parameters: its on switch, sync choice, frequency, shape and rate,
    // plus two companions each for frequency and rate, making 8 × 9 = 72.
    for (int n = 1; n <= ParameterTable::numSources; ++n)
    {
        const auto isOn = ParameterTable::sourceParameterId ("isOn_lfo-", n);
        const auto sync = ParameterTable::sourceParameterId ("syncChoice_lfo-", n);
        const auto freq = ParameterTable::sourceParameterId ("freq_lfo-", n);
        const auto shape = ParameterTable::sourceParameterId ("shape_lfo-", n);
        const auto rate = ParameterTable::sourceParameterId ("rate_lfo-", n);

        addBool (params, isOn, isOn, false);
        addChoice (params, sync, sync, { "Free", "Sync" }, 0);
        addFloat (params, freq, freq, 0.0f, 20.0f, 0.01f, 0.4f, 1.0f, " Hz");
        addChoice (params, shape, shape, { "Draw", "Chaos", "Step" }, 0);
        addChoice (params, rate, rate, rateTexts, 16);

        // A source's parameters, companions included, are named by their IDs.
        addCompanions (params, freq, freq + ParameterTable::lfoNumSuffix, freq + ParameterTable::lfoAmountSuffix);
        addCompanions (params, rate, rate + ParameterTable::lfoNumSuffix, rate + ParameterTable::lfoAmountSuffix);
    }

    // The 37 effect parameters, 23 of them with two companions each, make 37 + 46 = 83; with the
    // sources' 72 the total is 155.
    jassert ((int) params.size() == ParameterTable::numParameters);
    // The unique pointers are moved into the layout, which takes ownership of them, so params is
    // left holding nulls.
    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}
