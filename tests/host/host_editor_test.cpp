// The editor of the built VST3 and LV2, as hosts handle it: asked about, made and dropped at once, shown in
// a window and closed, reopened after the host changed values. However it is made (a Linux VST3 builds it on
// the host's thread under the plug-in's message-manager lock while the plug-in's own message loop runs on
// its own thread), the editor is a view: the plug-in's saved state stays the same to the byte and the host
// hears of no parameter change and no gesture.

#include "HostTestSupport.h"
#include "support/HostRecorder.h"

namespace orvanel::host::test
{
namespace
{
class HostEditorIsAView : public ::testing::TestWithParam<PluginKind>
{
protected:
    void SetUp() override
    {
        plugin = loadBuilt (GetParam(), 48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        plugin->prepareToPlay (48000.0, 256);
        host = std::make_unique<HostRecorder> (*plugin);
    }

    void TearDown() override
    {
        host.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    juce::String saved()
    {
        const auto xml = savedPluginState (*plugin);
        return xml != nullptr ? xml->toString() : juce::String();
    }

    // Waits on both loops: the host's (this thread) and, for a VST3, the plug-in's own thread, which needs
    // no help from here.
    static void settle (int milliseconds) { pumpMessagesUntil ([] { return false; }, milliseconds); }

    // The host hands its values over with the next block (an LV2 reads them from its ports only then).
    void handOver()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        settle (100);
    }

    // After each step: the state as it was before the editor came, and nothing heard.
    void expectUntouched (const juce::String& before, const char* step)
    {
        EXPECT_EQ (saved(), before) << step;
        EXPECT_TRUE (host->events().empty()) << step << ": " << ::testing::PrintToString (host->events());
        host->clear();
    }

    void setPlain (const juce::String& id, const juce::String& value)
    {
        host->expecting = true;
        set (*plugin, GetParam(), id, value);
        host->expecting = false;
    }

    void showForHalfASecond()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        {
            juce::DocumentWindow window ("Orvanel Delay", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            settle (500);
            window.setVisible (false);
            window.clearContentComponent();
        }
        editor.reset();
        settle (200);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<HostRecorder> host;
};

TEST_P (HostEditorIsAView, AskingMakingShowingAndReopeningChangeNothing)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the editor cannot be shown";

    // Values a freshly built editor used to overwrite: an amount at exactly 50 (the value boxes' start)
    // and a synced "Delay" between the dotted-triplet grid's points.
    setPlain ("InputGainLFOamount", "50");
    setPlain ("DelayChooser", "1");
    setPlain ("Delay", "14.504");
    handOver();
    auto before = saved();
    ASSERT_NEAR (savedParameterValue (*plugin, "Delay").value_or (0.0), 14.504, 1.0e-4) << "the host's value arrived";
    ASSERT_TRUE (before.contains ("Orvanel"));
    host->clear();

    EXPECT_TRUE (plugin->hasEditor());
    settle (300);
    expectUntouched (before, "hasEditor");

    delete plugin->createEditor();
    settle (300);
    expectUntouched (before, "made and dropped");

    showForHalfASecond();
    expectUntouched (before, "shown and closed");

    setPlain ("InputGainLFOamount", "40");
    setPlain ("MidiTrans", "-3");
    setPlain ("Triplet", "0");
    handOver();
    before = saved();
    host->clear();
    showForHalfASecond();
    expectUntouched (before, "reopened after the host's changes");
}

TEST_P (HostEditorIsAView, EveryParameterAtARandomValueStaysWhereTheHostPutIt)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the editor cannot be shown";

    juce::Random random (20261213);
    host->expecting = true;
    for (auto* parameter : plugin->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    host->expecting = false;
    handOver();
    const auto before = saved();
    host->clear();

    showForHalfASecond();
    expectUntouched (before, "shown after random values");
    delete plugin->createEditor();
    settle (300);
    expectUntouched (before, "made and dropped after random values");
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostEditorIsAView, ::testing::Values (PluginKind::vst3, PluginKind::lv2),
                          [] (const ::testing::TestParamInfo<PluginKind>& p) { return std::string (kindName (p.param)); });
} // namespace
} // namespace orvanel::host::test
