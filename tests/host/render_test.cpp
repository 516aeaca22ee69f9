// The demo sound through the built plug-in files, loaded as a host loads them: the VST3 by path, the LV2
// by URI from ~/.lv2.

#include "HostTestSupport.h"

namespace orvanel::host::test
{
namespace
{
// A plain delay, all wet, so that what comes out is the delay's own output: Free mode, 250 ms, some
// feedback. Both times are equal: the grains then all read the same delay, so the grain rate that the
// plug-in draws at random for its second stage at every refresh changes nothing, and two renders of the
// same settings match sample for sample (with two different times they do not).
const std::pair<const char*, const char*> delaySettings[] = {
    { "DelayChooser", "0" }, { "Del1", "250" }, { "Del2", "250" }, { "DryWet", "1" }, { "Feedback", "0.5" },
};

RenderSettings renderSettings()
{
    RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.blockSize = 512;
    settings.tailSeconds = 1.0;
    settings.settleMilliseconds = settleMilliseconds;
    return settings;
}

std::unique_ptr<juce::AudioPluginInstance> loadWithDelaySettings (PluginKind kind,
                                                                  juce::PluginDescription* description = nullptr)
{
    auto plugin = loadBuilt (kind, renderSettings().sampleRate, renderSettings().blockSize, description);
    if (plugin != nullptr)
        for (const auto& [id, value] : delaySettings)
            set (*plugin, kind, id, value);
    return plugin;
}

juce::AudioBuffer<float> renderDemo (juce::AudioProcessor& plugin)
{
    return render (plugin, makeDemoSound (renderSettings().sampleRate), renderSettings());
}

class HostRender : public ::testing::TestWithParam<PluginKind>
{
};

TEST_P (HostRender, DemoComesOutFiniteAndAudible)
{
    auto plugin = loadWithDelaySettings (GetParam());
    ASSERT_NE (plugin, nullptr);

    const auto output = renderDemo (*plugin);
    ASSERT_EQ (output.getNumChannels(), 2);
    EXPECT_TRUE (allFinite (output));
    // The demo peaks at -6 dBFS; an all-wet delay of it is well above -40 dBFS.
    EXPECT_GT (peakDbfs (output), -40.0f);

    // All wet: nothing before the first echo. The demo starts at once, so the first 250 ms - 1 block are
    // (nearly) silent and the echo (250 ms plus a short fixed pre-delay) arrives within 4 blocks.
    const int echo = (int) (0.250 * renderSettings().sampleRate);
    const int block = renderSettings().blockSize;
    EXPECT_LT (output.getMagnitude (0, echo - block), 1.0e-3f);
    EXPECT_GT (output.getMagnitude (0, echo, block * 4), 1.0e-2f);
}

TEST_P (HostRender, StateMovedIntoFreshInstanceRendersTheSame)
{
    auto direct = loadWithDelaySettings (GetParam());
    ASSERT_NE (direct, nullptr);
    const auto expected = renderDemo (*direct);
    direct.reset();

    juce::PluginDescription description;
    auto original = loadWithDelaySettings (GetParam(), &description);
    ASSERT_NE (original, nullptr);
    OfflinePlayHead playHead;
    chooseLayout (*original, 2);
    prepareAndSettle (*original, playHead, renderSettings());   // the host hands the values over here
    original->releaseResources();

    juce::String error;
    auto fresh = moveStateToFreshInstance (loader(), description, *original, renderSettings(), error);
    ASSERT_NE (fresh, nullptr) << error;
    original.reset();

    const auto restored = renderDemo (*fresh);
    EXPECT_TRUE (allFinite (restored));
    EXPECT_GT (peakDbfs (restored), -40.0f);
    EXPECT_LE (maxDifference (expected, restored), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostRender, ::testing::Values (PluginKind::vst3, PluginKind::lv2),
                          [] (const ::testing::TestParamInfo<PluginKind>& p)
                          { return std::string (kindName (p.param)); });

TEST (HostRenderFormats, Vst3AndLv2RenderTheSame)
{
    auto vst3 = loadWithDelaySettings (PluginKind::vst3);
    auto lv2 = loadWithDelaySettings (PluginKind::lv2);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);

    EXPECT_LE (maxDifference (renderDemo (*vst3), renderDemo (*lv2)), 1.0e-6f);
}
} // namespace
} // namespace orvanel::host::test
