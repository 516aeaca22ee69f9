// The demo sound made by orvanel-render --make-demo: its notes begin and end without a click.

#include "HostTestSupport.h"

namespace orvanel::host::test
{
namespace
{
// Largest change from one sample to the next in [from, to), over both channels.
float largestStep (const juce::AudioBuffer<float>& sound, int from, int to)
{
    float largest = 0.0f;
    for (int ch = 0; ch < sound.getNumChannels(); ++ch)
        for (int i = juce::jmax (1, from); i < juce::jmin (to, sound.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (sound.getSample (ch, i) - sound.getSample (ch, i - 1)));
    return largest;
}

class DemoSound : public ::testing::TestWithParam<double>
{
};

// Notes start at 0, 0.5 and 1.0 s and last 0.45 s. Each one's own sound starts at 0 (sines at phase 0), and
// its fade ends it at 0: the step into each edge stays below 1e-3 (-60 dBFS). A note cut at 0.45 s would
// leave its first partial, e^-2.7 of its start, as a step of a few hundredths.
TEST_P (DemoSound, NotesStartAndEndWithoutAStep)
{
    const double rate = GetParam();
    const auto demo = makeDemoSound (rate);
    ASSERT_EQ (demo.getNumSamples(), (int) std::lround (2.0 * rate));
    const int margin = (int) std::lround (0.002 * rate);

    for (int n = 0; n < 3; ++n)
    {
        const int onset = (int) std::lround (0.5 * n * rate);
        const int end = onset + (int) std::lround (0.45 * rate);
        EXPECT_LT (largestStep (demo, onset - margin, onset + 1), 1.0e-3f) << "start of note " << n;
        EXPECT_LT (largestStep (demo, end - margin, end + margin), 1.0e-3f) << "end of note " << n;
        // The notes are still there: the fade is short.
        EXPECT_GT (demo.getMagnitude (onset, end - onset - (int) std::lround (0.03 * rate)), 0.1f) << n;
    }
    EXPECT_NEAR (demo.getMagnitude (0, demo.getNumSamples()), 0.5f, 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (MakeDemo, DemoSound, ::testing::Values (44100.0, 48000.0, 96000.0));
} // namespace
} // namespace orvanel::host::test
