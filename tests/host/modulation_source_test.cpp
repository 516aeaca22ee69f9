// A modulation source switched on and assigned by host parameters alone (no editor) changes what the built
// VST3 renders, by as much as its amount allows and no more.

#include "HostTestSupport.h"

#include <cmath>

namespace orvanel::host::test
{
namespace
{
constexpr double sampleRate = 48000.0;

// A 200 Hz sine at 0.5 on both channels.
juce::AudioBuffer<float> sine (double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto v = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / sampleRate));
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    return buffer;
}

// Free mode with both delay times at 2 s: for the first 1.8 s the wet path has nothing to play yet, so the
// output is the dry input times the dry factor 2 - 2 x drywet, held to 0..1 (1 at "DryWet" 0.5).
// Source 1 (a fresh source: the drawn default curve at 1 Hz) drives "DryWet" with amount 40.
juce::AudioBuffer<float> renderWithSourceOne (bool on, const juce::AudioBuffer<float>& input)
{
    auto plugin = loadBuilt (PluginKind::vst3, sampleRate, 512);
    if (plugin == nullptr)
        return {};

    const std::pair<const char*, const char*> settings[] = {
        { "DelayChooser", "0" }, { "Del1", "2000" }, { "Del2", "2000" }, { "DryWet", "0.5" },
        { "DryWetLFOnum", "1" }, { "DryWetLFOamount", "40" }, { "isOn_lfo-1", on ? "1" : "0" },
    };
    for (const auto& [id, value] : settings)
        set (*plugin, PluginKind::vst3, id, value);

    RenderSettings how;
    how.sampleRate = sampleRate;
    how.blockSize = 512;
    how.settleMilliseconds = settleMilliseconds;   // the source's switch reaches the engine on the message thread
    return render (*plugin, input, how);
}
} // namespace

TEST (HostModulation, SourceOnDryWetMovesTheDryLevelWithinItsAmount)
{
    const auto input = sine (1.8);
    const auto off = renderWithSourceOne (false, input);
    const auto on = renderWithSourceOne (true, input);
    ASSERT_EQ (off.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (on.getNumSamples(), input.getNumSamples());

    // Source off: the dry input at full level, nothing else.
    EXPECT_LE (maxDifference (off, input), 1.0e-4f);

    // Source on: "DryWet" moves between 0.5 (output 0) and 0.5 + 0.4 = 0.9 (output 1), so the dry factor
    // between 1 and 2 - 1.8 = 0.2, never below: the difference is at most 0.8 of the input, 0.4 at its peaks.
    // It comes near that: the default curve stays above 0.974 for 40 ms either side of its top at phase 0.25
    // (the parabola through (0, 0.5), (64, 0.85), (128, 1) at x = 107.5, and its mirror image), which 1.8 s of
    // a 1 Hz source pass through whole. Allowing a block's delay for the tick (10.7 ms) and the drywet glide
    // (0.999 a sample) from 0.5 over the 58 ms left, the value reaches 0.8895 - 0.3895 x 0.999^2784 = 0.866:
    // a dry factor of 0.27 at most, a difference of at least 0.5 x 0.73 = 0.365.
    float largest = 0.0f;
    int beyondTheAmount = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float in = input.getSample (ch, i);
            const float difference = std::abs (on.getSample (ch, i) - off.getSample (ch, i));
            largest = juce::jmax (largest, difference);
            if (difference > 0.8f * std::abs (in) + 1.0e-4f)
                ++beyondTheAmount;
        }
    }
    EXPECT_EQ (beyondTheAmount, 0) << "the dry level left 0.2 .. 1";
    EXPECT_GE (largest, 0.365f);
    EXPECT_LE (largest, 0.4f + 1.0e-4f);
}
} // namespace orvanel::host::test
