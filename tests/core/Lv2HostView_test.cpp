// What the LV2 wrapper passes on to its host: every parameter value the processor's listeners hear of
// (the wrapper is one of them). Inside an LV2 every replacement of the whole state tells all values, also
// those that stayed; inside a VST3, the twin here, only those that changed, since its host takes each as
// an edit of the plug-in's own. The built LV2 itself is checked through a host in tests/host.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/ProcessorTestSupport.h"
#include "engine/ProcessorObj.h"
#include "presets/PresetService.h"
#include "support/ScratchFolder.h"

namespace
{
struct HeardValues final : juce::AudioProcessorListener
{
    explicit HeardValues (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HeardValues() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::map<int, float> heard;
};

std::unique_ptr<OrvanelAudioProcessor> makeAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<OrvanelAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

int indexOf (OrvanelAudioProcessor& p, const juce::String& id)
{
    return bridgeOf (p).apvts.getParameter (id)->getParameterIndex();
}

struct ReplaceCase
{
    const char* name;
    // Replaces the whole state; the replacement leaves DryWet at its default 0.5 and sets the input gain
    // to -6 dB (normalised (-6 + 72) / 108), from an instance whose input gain is at -12 dB.
    std::function<void (OrvanelAudioProcessor&, const juce::File& preset, const juce::MemoryBlock& state)> replace;
    float inputGain;
};

void PrintTo (const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class Lv2HostViewReplace : public ::testing::TestWithParam<ReplaceCase>
{
protected:
    void SetUp() override
    {
        // A preset and a host state, both with the input gain at -6 dB and everything else at its default.
        auto source = makeAs (juce::AudioProcessor::wrapperType_Undefined);
        setPlain (*source, "InputGain", -6.0f);
        source->getStateInformation (state);
        ASSERT_TRUE (folder.isDirectory()) << "no scratch folder under " << testsupport::scratchBase();
        preset = folder.getChildFile ("Gain.brv");
        ASSERT_TRUE (preset.replaceWithText (savedStateText (*source)));
    }

    void TearDown() override { folder.deleteRecursively(); }

    // A folder of this test's own: the cases run as processes side by side.
    const juce::File folder { juce::String (testsupport::freshScratchFolder ("lv2-host-view-")) };
    juce::File preset;
    juce::MemoryBlock state;
};

TEST_P (Lv2HostViewReplace, Lv2HearsEveryValueVst3OnlyTheChangedOnes)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const bool lv2 = type == juce::AudioProcessor::wrapperType_LV2;
        auto processor = makeAs (type);
        setPlain (*processor, "InputGain", -12.0f);
        HeardValues host (*processor);

        GetParam().replace (*processor, preset, state);

        const auto gain = host.heard.find (indexOf (*processor, "InputGain"));
        ASSERT_NE (gain, host.heard.end()) << (lv2 ? "LV2" : "VST3") << ": the changed gain";
        EXPECT_NEAR (gain->second, GetParam().inputGain, 1.0e-5f);

        const auto dryWet = host.heard.find (indexOf (*processor, "DryWet"));
        if (lv2)
        {
            ASSERT_NE (dryWet, host.heard.end()) << "LV2: DryWet, which stayed at 0.5";
            EXPECT_NEAR (dryWet->second, 0.5f, 1.0e-6f);
            EXPECT_EQ (host.heard.size(), processor->getParameters().size()) << "LV2: every parameter";
        }
        else
        {
            EXPECT_EQ (dryWet, host.heard.end()) << "VST3: DryWet stayed, so its host hears nothing of it";
        }
        EXPECT_NEAR (plainOf (*processor, "DryWet"), 0.5f, 1.0e-6f) << "telling is not changing";
    }
}

INSTANTIATE_TEST_SUITE_P (
    Cases, Lv2HostViewReplace,
    ::testing::Values (
        ReplaceCase { "Restore",
                      [] (OrvanelAudioProcessor& p, const juce::File&, const juce::MemoryBlock& s)
                      { p.setStateInformation (s.getData(), (int) s.getSize()); },
                      66.0f / 108.0f },
        ReplaceCase { "PresetLoad",
                      [] (OrvanelAudioProcessor& p, const juce::File& f, const juce::MemoryBlock&)
                      { ASSERT_TRUE (p.processorObj->presetService->loadPreset (f)); },
                      66.0f / 108.0f },
        // "Initialize": every parameter to its default, the gain to 0 dB (72 / 108).
        ReplaceCase { "Initialize",
                      [] (OrvanelAudioProcessor& p, const juce::File&, const juce::MemoryBlock&)
                      { p.processorObj->presetService->initialize(); },
                      72.0f / 108.0f }),
    [] (const auto& p) { return std::string (p.param.name); });
} // namespace
