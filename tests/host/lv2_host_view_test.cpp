// What an LV2 host shows of the built plug-in's parameters. An LV2 host knows a value only from what the
// plug-in tells it (a patch:Set on its output port, which JUCE's LV2 host turns into a change of its own
// parameter object): a host such as Ardour starts from no value at all and asks with patch:Get, which the
// plug-in's wrapper does not answer. So the plug-in must tell the host every value after instantiation and
// after each restore, also values that did not change; a save tells the host nothing.
//
// The host's view here is what the host was told (none before), and its parameter objects must agree.

#include "HostTestSupport.h"

#include <map>

namespace orvanel::host::test
{
namespace
{
// Everything the hosted LV2 tells its host: the last value told of each parameter (normalised to the
// range its description declares) and how often it said its state changed otherwise.
struct ToldValues final : juce::AudioProcessorListener
{
    explicit ToldValues (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ToldValues() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }

    void clear()
    {
        told.clear();
        stateChanges = 0;
    }

    juce::AudioProcessor& processor;
    std::map<int, float> told;   // all on this thread: JUCE's LV2 host reads the output after each run
    int stateChanges = 0;
};

// Loads and prepares the built LV2 and hands a first block over, with a record of what it tells its host
// from the start (JUCE's LV2 host makes the plug-in instance anew in prepareToPlay).
struct HostedLv2
{
    HostedLv2()
    {
        plugin = loadBuilt (PluginKind::lv2, 48000.0, 256);
        if (plugin == nullptr)
            return;
        plugin->enableAllBuses();
        host = std::make_unique<ToldValues> (*plugin);
        plugin->prepareToPlay (48000.0, 256);
        runBlock();
    }

    ~HostedLv2()
    {
        host.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void runBlock()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        return block;
    }

    // The value the host was told of `id`, normalised, if any.
    std::optional<float> told (const juce::String& id) const
    {
        auto* parameter = findParameter (*plugin, id);
        if (parameter == nullptr)
            return std::nullopt;
        const auto it = host->told.find (parameter->getParameterIndex());
        return it != host->told.end() ? std::optional<float> (it->second) : std::nullopt;
    }

    // Every parameter: told, and the host's parameter object holds what it was told.
    void expectEveryValueTold (const char* step) const
    {
        int missing = 0;
        for (auto* parameter : plugin->getParameters())
        {
            // The host's own switch on the plug-in's "enabled" port, not a parameter of the plug-in.
            if (parameter == plugin->getBypassParameter())
                continue;
            const auto it = host->told.find (parameter->getParameterIndex());
            if (it == host->told.end())
            {
                if (++missing <= 5)
                    ADD_FAILURE() << step << ": the host was never told " << parameter->getName (64);
                continue;
            }
            EXPECT_NEAR (parameter->getValue(), it->second, 1.0e-6) << step << ": " << parameter->getName (64);
        }
        EXPECT_EQ (missing, 0) << step << ": parameters the host was never told";
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<ToldValues> host;
};

// Values worked out from the ranges the plug-in declares: normalised = (plain - min) / (max - min).
struct ToldCase
{
    const char* id;
    double plain;
    float normalised;
};

void PrintTo (const ToldCase& c, std::ostream* os)
{
    *os << c.id << "=" << c.plain;
}

// The defaults: DryWet 0.5 of 0..1 (the one Ardour showed as 0), Feedback 0.5 of 0..2, the "Sync" choice
// (1 of 0..2), an input gain of 0 dB of -72..36.
const ToldCase defaults[] = {
    { "DryWet", 0.5, 0.5f },
    { "Feedback", 0.5, 0.25f },
    { "DelayChooser", 1.0, 0.5f },
    { "InputGain", 0.0, 72.0f / 108.0f },
};

class Lv2HostView : public ::testing::TestWithParam<ToldCase>
{
};

TEST_P (Lv2HostView, AfterInstantiationHoldsTheDefault)
{
    const auto& c = GetParam();
    HostedLv2 hosted;
    ASSERT_NE (hosted.plugin, nullptr);

    const auto told = hosted.told (c.id);
    ASSERT_TRUE (told.has_value()) << "the host was never told " << c.id;
    EXPECT_NEAR (*told, c.normalised, 1.0e-5);
    EXPECT_NEAR (findParameter (*hosted.plugin, c.id)->getValue(), c.normalised, 1.0e-5);
}

// A state with the input gain at -6 dB (66/108) and everything else at its default, restored into an
// instance that holds the defaults: the gain changes, the rest stays, and the host hears of all of it.
TEST_P (Lv2HostView, AfterARestoreHoldsTheRestoredValue)
{
    const auto& c = GetParam();
    juce::MemoryBlock state;
    {
        HostedLv2 source;
        ASSERT_NE (source.plugin, nullptr);
        set (*source.plugin, PluginKind::lv2, "InputGain", "-6");
        source.runBlock();
        ASSERT_NEAR (savedParameterValue (*source.plugin, "InputGain").value_or (0.0), -6.0, 1.0e-4);
        state = source.save();
    }

    HostedLv2 hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    hosted.host->clear();
    hosted.plugin->setStateInformation (state.getData(), (int) state.getSize());
    hosted.runBlock();

    const float expected = juce::String (c.id) == "InputGain" ? 66.0f / 108.0f : c.normalised;
    const auto told = hosted.told (c.id);
    ASSERT_TRUE (told.has_value()) << "the restore did not reach the host's view of " << c.id;
    EXPECT_NEAR (*told, expected, 1.0e-5);
    EXPECT_NEAR (findParameter (*hosted.plugin, c.id)->getValue(), expected, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, Lv2HostView, ::testing::ValuesIn (defaults),
                          [] (const ::testing::TestParamInfo<ToldCase>& p) { return std::string (p.param.id); });

TEST (Lv2HostViewEvery, ParameterIsToldAfterInstantiationAndAfterARestoreThatChangesNothing)
{
    HostedLv2 hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    hosted.expectEveryValueTold ("instantiation");

    // The plug-in's own state back into it: no value changes, and still the host hears of each.
    const auto state = hosted.save();
    hosted.runBlock();
    hosted.host->clear();
    hosted.plugin->setStateInformation (state.getData(), (int) state.getSize());
    hosted.runBlock();
    hosted.expectEveryValueTold ("restore of the same state");
}

// A save is no change: the host hears of no value and no change of state after it, however long it runs
// (the plug-in's timers included); a host would mark its session modified again.
TEST (Lv2HostViewEvery, SaveTellsTheHostNothing)
{
    HostedLv2 hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    set (*hosted.plugin, PluginKind::lv2, "InputGain", "-6");
    hosted.runBlock();
    pumpMessagesUntil ([] { return false; }, 300);
    hosted.runBlock();
    hosted.host->clear();

    for (int save = 0; save < 3; ++save)
    {
        hosted.save();
        for (int block = 0; block < 20; ++block)
        {
            hosted.runBlock();
            pumpMessagesUntil ([] { return false; }, 20);
        }
        EXPECT_TRUE (hosted.host->told.empty()) << "save " << save << ": " << hosted.host->told.size() << " values told, first index "
                                                << (hosted.host->told.empty() ? -1 : hosted.host->told.begin()->first);
        EXPECT_EQ (hosted.host->stateChanges, 0) << "save " << save;
        hosted.host->clear();
    }
}
} // namespace
} // namespace orvanel::host::test
