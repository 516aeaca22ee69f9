// Plain values given to the host (as on orvanel-render's command line) reach the built plug-in as the
// same plain values: what the plug-in then saves in its state is what was asked for.

#include "HostTestSupport.h"

namespace orvanel::host::test
{
namespace
{
struct PlainCase
{
    PluginKind kind;
    const char* id;
    const char* value;
    double saved;   // the plain value the plug-in saves
};

void PrintTo (const PlainCase& c, std::ostream* os)
{
    *os << kindName (c.kind) << " " << c.id << "=" << c.value;
}

// Each value lies on its parameter's interval, so the plug-in keeps it exactly (up to float rounding):
// linear dB ranges, the skewed 10..22000 Hz and 0..8000 ms ranges, a choice by index (and, for the VST3,
// by its text), a switch by 0/1 and by word, an integer 1..9 and a stepped -24..24.
const PlainCase plainCases[] = {
    { PluginKind::vst3, "InputGain", "-6", -6.0 },       { PluginKind::lv2, "InputGain", "-6", -6.0 },
    { PluginKind::vst3, "HighPassFreq", "1000", 1000.0 }, { PluginKind::lv2, "HighPassFreq", "1000", 1000.0 },
    { PluginKind::vst3, "Del1", "375", 375.0 },          { PluginKind::lv2, "Del1", "375", 375.0 },
    { PluginKind::vst3, "DryWet", "0.25", 0.25 },        { PluginKind::lv2, "DryWet", "0.25", 0.25 },
    { PluginKind::vst3, "DelayChooser", "2", 2.0 },      { PluginKind::lv2, "DelayChooser", "2", 2.0 },
    { PluginKind::vst3, "DelayChooser", "Free", 0.0 },
    { PluginKind::vst3, "PitchNoteMIDI", "1", 1.0 },     { PluginKind::lv2, "PitchNoteMIDI", "on", 1.0 },
    { PluginKind::vst3, "InputGainLFOnum", "5", 5.0 },   { PluginKind::lv2, "InputGainLFOnum", "5", 5.0 },
    { PluginKind::vst3, "MidiTrans", "-12", -12.0 },     { PluginKind::lv2, "MidiTrans", "-12", -12.0 },
};

class HostPlainValues : public ::testing::TestWithParam<PlainCase>
{
};

TEST_P (HostPlainValues, ReachThePluginAsTheSamePlainValue)
{
    const auto& c = GetParam();
    auto plugin = loadBuilt (c.kind, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    set (*plugin, c.kind, c.id, c.value);

    // The host hands the value over with the next block (VST3 and LV2 alike).
    RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.settleMilliseconds = 100;
    OfflinePlayHead playHead;
    chooseLayout (*plugin, 2);
    prepareAndSettle (*plugin, playHead, settings);
    plugin->releaseResources();

    const auto saved = savedParameterValue (*plugin, c.id);
    ASSERT_TRUE (saved.has_value());
    EXPECT_NEAR (*saved, c.saved, 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostPlainValues, ::testing::ValuesIn (plainCases),
                          [] (const ::testing::TestParamInfo<PlainCase>& p)
                          {
                              return std::string (kindName (p.param.kind)) + "_" + p.param.id + "_"
                                     + std::to_string (p.index);
                          });

struct RefusedCase
{
    PluginKind kind;
    const char* id;
    const char* value;
};

void PrintTo (const RefusedCase& c, std::ostream* os)
{
    *os << kindName (c.kind) << " " << c.id << "=" << c.value;
}

// Unknown IDs, values outside the range, a step index past the last choice, text that is no value, and
// a choice's text on the LV2 (JUCE 7.0.5's LV2 host maps enumeration labels to the wrong values).
const RefusedCase refusedCases[] = {
    { PluginKind::vst3, "NoSuchParameter", "1" }, { PluginKind::lv2, "NoSuchParameter", "1" },
    { PluginKind::vst3, "InputGain", "100" },     { PluginKind::lv2, "InputGain", "100" },
    { PluginKind::vst3, "DelayChooser", "3" },    { PluginKind::lv2, "DelayChooser", "3" },
    { PluginKind::vst3, "DryWet", "loud" },       { PluginKind::lv2, "DryWet", "loud" },
    { PluginKind::lv2, "DelayChooser", "Pitch" },
};

class HostRefusedValues : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P (HostRefusedValues, AreRefusedWithAReasonAndChangeNothing)
{
    const auto& c = GetParam();
    auto plugin = loadBuilt (c.kind, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    auto* parameter = findParameter (*plugin, c.id);
    const float before = parameter != nullptr ? parameter->getValue() : 0.0f;

    juce::String error;
    EXPECT_FALSE (setParameter (*plugin, c.id, c.value, c.kind == PluginKind::lv2, error));
    EXPECT_TRUE (error.contains (parameter != nullptr ? parameter->getName (1024) : juce::String (c.id))) << error;
    if (parameter != nullptr)
    {
        EXPECT_EQ (parameter->getValue(), before);
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostRefusedValues, ::testing::ValuesIn (refusedCases),
                          [] (const ::testing::TestParamInfo<RefusedCase>& p)
                          {
                              return std::string (kindName (p.param.kind)) + "_" + p.param.id + "_"
                                     + std::to_string (p.index);
                          });
} // namespace
} // namespace orvanel::host::test
