// A host that renders offline right after preparing, without running its message loop: the built plug-in
// must sound from the first block.

#include "HostTestSupport.h"

#include <cmath>

namespace orvanel::host::test
{
namespace
{
class HostFirstBlock : public ::testing::TestWithParam<PluginKind>
{
};

TEST_P (HostFirstBlock, PassesTheInputThroughWithoutAMessageLoop)
{
    const double rate = 48000.0;
    const int block = 512;
    auto plugin = loadBuilt (GetParam(), rate, block);
    ASSERT_NE (plugin, nullptr);
    set (*plugin, GetParam(), "DryWet", "0");

    RenderSettings settings;
    settings.sampleRate = rate;
    settings.blockSize = block;
    settings.settleMilliseconds = 0;
    settings.preRollSeconds = 0.0;
    const auto input = testSignal (rate, 4.0 * block / rate, 2);
    const auto output = render (*plugin, input, settings);
    ASSERT_EQ (output.getNumChannels(), 2);

    // Three silent blocks run after preparing (two hand over the transport, one is the shortest
    // pre-roll). All dry at 0 dB, the output is the input times the output gain's smoother, which starts
    // at 0 when the plug-in prepares and moves a thousandth of the way to 1 per sample.
    const int silent = 3 * block;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const double gain = 1.0 - std::pow (0.999, (double) (silent + i + 1));
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * gain, 1.0e-5)
                << kindName (GetParam()) << " channel " << ch << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostFirstBlock, ::testing::Values (PluginKind::vst3, PluginKind::lv2),
                          [] (const ::testing::TestParamInfo<PluginKind>& p)
                          { return std::string (kindName (p.param)); });
} // namespace
} // namespace orvanel::host::test
