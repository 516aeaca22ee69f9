// How the built VST3 routes channels when a host offers other layouts than stereo in, stereo out: a mono
// output carries the mean of the two outputs, one input feeds both sides, no input feeds silence.

#include "HostTestSupport.h"

namespace orvanel::host::test
{
namespace
{
// One delay time (so that two renders of the same settings match sample for sample, see render_test.cpp),
// half wet, so that both the dry and the wet path are routed.
std::unique_ptr<juce::AudioPluginInstance> loadForRouting()
{
    auto plugin = loadBuilt (PluginKind::vst3, 48000.0, 512);
    if (plugin != nullptr)
        for (const auto& [id, value] : { std::pair { "DelayChooser", "0" }, std::pair { "Del1", "120" },
                                         std::pair { "Del2", "120" }, std::pair { "DryWet", "0.5" } })
            set (*plugin, PluginKind::vst3, id, value);
    return plugin;
}

juce::AudioChannelSet channelSet (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled()
           : channels == 1 ? juce::AudioChannelSet::mono()
                           : juce::AudioChannelSet::stereo();
}

// Renders `input` (one channel per plug-in input) through a fresh instance with the given layout.
juce::AudioBuffer<float> renderWithLayout (int inputs, int outputs, const juce::AudioBuffer<float>& input)
{
    auto plugin = loadForRouting();
    if (plugin == nullptr)
        return {};

    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference (0) = channelSet (inputs);
    layout.outputBuses.getReference (0) = channelSet (outputs);
    EXPECT_TRUE (plugin->setBusesLayout (layout));

    RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.tailSeconds = 0.5;
    settings.settleMilliseconds = settleMilliseconds;
    OfflinePlayHead playHead;
    prepareAndSettle (*plugin, playHead, settings);
    auto output = processAll (*plugin, playHead, input, settings);
    plugin->releaseResources();
    return output;
}

TEST (HostChannelRouting, MonoOutputCarriesTheMeanOfTheTwoOutputs)
{
    const auto input = testSignal (48000.0, 1.0, 2);   // the two channels differ slightly in pitch
    const auto stereo = renderWithLayout (2, 2, input);
    const auto mono = renderWithLayout (2, 1, input);
    ASSERT_EQ (stereo.getNumChannels(), 2);
    ASSERT_EQ (mono.getNumChannels(), 1);

    juce::AudioBuffer<float> mean (1, stereo.getNumSamples());
    for (int i = 0; i < stereo.getNumSamples(); ++i)
        mean.setSample (0, i, 0.5f * (stereo.getSample (0, i) + stereo.getSample (1, i)));

    EXPECT_GT (peakOf (mono), 0.05f);
    EXPECT_LE (maxDifference (mono, mean), 1.0e-6f);
}

TEST (HostChannelRouting, MonoInputFeedsBothSides)
{
    const auto mono = testSignal (48000.0, 1.0, 1);
    juce::AudioBuffer<float> doubled (2, mono.getNumSamples());
    doubled.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    doubled.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    const auto fromMono = renderWithLayout (1, 2, mono);
    const auto fromStereo = renderWithLayout (2, 2, doubled);

    EXPECT_GT (peakOf (fromMono), 0.05f);
    EXPECT_LE (maxDifference (fromMono, fromStereo), 1.0e-6f);
}

TEST (HostChannelRouting, NoInputFeedsSilence)
{
    const auto input = testSignal (48000.0, 1.0, 2);
    juce::AudioBuffer<float> silence (2, input.getNumSamples());
    silence.clear();

    const auto withoutInput = renderWithLayout (0, 2, input);
    const auto fromSilence = renderWithLayout (2, 2, silence);

    ASSERT_EQ (withoutInput.getNumChannels(), 2);
    EXPECT_LE (maxDifference (withoutInput, fromSilence), 1.0e-6f);
}
} // namespace
} // namespace orvanel::host::test
