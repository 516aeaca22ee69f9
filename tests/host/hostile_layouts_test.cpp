// The built plug-in as hosts drive it: sample rates, block sizes, channel layouts and disabled buses.
// Every case must give finite output and never crash; these also run under the sanitizers.
//
// Blocks longer than the prepared size go through the LV2 only: the VST3 API forbids them
// (maxSamplesPerBlock), and JUCE 7.0.5's own VST3 wrapper copies such a block into a scratch buffer of
// the prepared size, overflowing it before the plug-in is reached. Its LV2 wrapper hands the whole block
// to the processor.

#include "HostTestSupport.h"

namespace orvanel::host::test
{
namespace
{
// Prepares at 44100 and 96000 Hz (512 samples) and processes 0.1 s of the demo in each block size.
void exerciseRatesAndBlocks (juce::AudioPluginInstance& plugin, std::initializer_list<int> blockSizes,
                             bool expectSound)
{
    OfflinePlayHead playHead;
    for (const double rate : { 44100.0, 96000.0 })
    {
        RenderSettings settings;
        settings.sampleRate = rate;
        settings.blockSize = 512;
        settings.settleMilliseconds = settleMilliseconds;
        prepareAndSettle (plugin, playHead, settings);

        const auto signal = testSignal (rate, 0.1, 2);
        for (const int block : blockSizes)
        {
            SCOPED_TRACE ("rate " + std::to_string ((int) rate) + ", block " + std::to_string (block));
            auto run = settings;
            run.blockSize = block;
            const auto output = processAll (plugin, playHead, signal, run);

            EXPECT_TRUE (allFinite (output));
            // DryWet 0.5 passes half the dry demo, which peaks at 0.5: well above -60 dBFS.
            if (expectSound)
            {
                EXPECT_GT (peakOf (output), 1.0e-3f);
            }
        }
        plugin.releaseResources();
    }
}

struct LayoutCase
{
    const char* name;
    int inputs;    // 0: the main input bus disabled
    int outputs;   // 0: the main output bus disabled
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

juce::AudioChannelSet channelSet (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled()
           : channels == 1 ? juce::AudioChannelSet::mono()
                           : juce::AudioChannelSet::stereo();
}

class HostileVst3Layouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (HostileVst3Layouts, EveryRateAndBlockSizeGivesFiniteOutput)
{
    const auto& c = GetParam();
    auto plugin = loadBuilt (PluginKind::vst3, 44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    auto layout = plugin->getBusesLayout();
    ASSERT_FALSE (layout.inputBuses.isEmpty());
    ASSERT_FALSE (layout.outputBuses.isEmpty());
    layout.inputBuses.getReference (0) = channelSet (c.inputs);
    layout.outputBuses.getReference (0) = channelSet (c.outputs);
    // The plug-in takes every layout a host offers.
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    ASSERT_EQ (plugin->getTotalNumInputChannels(), c.inputs);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), c.outputs);

    exerciseRatesAndBlocks (*plugin, { 1, 64, 512 }, c.inputs > 0 && c.outputs > 0);
}

INSTANTIATE_TEST_SUITE_P (
    BuiltPlugin, HostileVst3Layouts,
    ::testing::Values (LayoutCase { "StereoToStereo", 2, 2 }, LayoutCase { "MonoToMono", 1, 1 },
                       LayoutCase { "MonoToStereo", 1, 2 }, LayoutCase { "StereoToMono", 2, 1 },
                       LayoutCase { "InputDisabled", 0, 2 }, LayoutCase { "OutputDisabled", 2, 0 },
                       LayoutCase { "BothDisabled", 0, 0 }),
    [] (const ::testing::TestParamInfo<LayoutCase>& p) { return std::string (p.param.name); });

TEST (HostileLv2Blocks, BlocksUpToFourTimesThePreparedSizeGiveFiniteOutput)
{
    auto plugin = loadBuilt (PluginKind::lv2, 44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    chooseLayout (*plugin, 2);
    exerciseRatesAndBlocks (*plugin, { 1, 64, 512, 513, 2048 }, true);
}
} // namespace
} // namespace orvanel::host::test
