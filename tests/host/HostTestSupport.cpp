#include "HostTestSupport.h"
#include "support/ScratchFolder.h"

#include <cstdlib>

namespace orvanel::host::test
{
namespace
{
// Another build or an installed copy can be tested by naming it in the environment.
juce::String fromEnvironmentOr (const char* name, const char* fallback)
{
    const char* value = std::getenv (name);
    return juce::String::fromUTF8 (value != nullptr && *value != '\0' ? value : fallback);
}

struct Shared
{
    juce::File home;
    bool homeIsOurs = false;
    std::unique_ptr<PluginLoader> loader;
};

Shared& shared()
{
    static Shared s;
    return s;
}

// Points HOME at a fresh folder (the plug-in keeps its presets under HOME) and links the built LV2 bundle
// into its .lv2 folder, where JUCE's LV2 host looks.
void makeTestHome()
{
    auto& s = shared();
    // Inside the program's own scratch folder (host_test_main.cpp), under a name no other process holds.
    s.home = juce::File (juce::String (testsupport::freshScratchFolder ("lv2-home-")));
    s.homeIsOurs = s.home.isDirectory();
    ASSERT_TRUE (s.homeIsOurs) << "no scratch folder under " << testsupport::scratchBase();
    ::setenv ("HOME", s.home.getFullPathName().toRawUTF8(), 1);

    const auto bundle = builtLv2Bundle();
    const auto lv2Dir = s.home.getChildFile (".lv2");
    ASSERT_TRUE (lv2Dir.createDirectory().wasOk());
    ASSERT_TRUE (bundle.isDirectory()) << "no LV2 bundle at " << bundle.getFullPathName();
    ASSERT_TRUE (bundle.createSymbolicLink (lv2Dir.getChildFile (bundle.getFileName()), true));
}
} // namespace

juce::File builtVst3()
{
    // The target's file lies in <bundle>/Contents/<architecture>/.
    const auto override = fromEnvironmentOr ("ORVANEL_HOST_TEST_VST3", "");
    if (override.isNotEmpty())
        return juce::File (override);
    return juce::File (ORVANEL_TEST_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

juce::File builtLv2Bundle()
{
    return juce::File (fromEnvironmentOr ("ORVANEL_HOST_TEST_LV2_BUNDLE", ORVANEL_TEST_LV2_BUNDLE));
}

juce::String lv2Uri()
{
    return fromEnvironmentOr ("ORVANEL_HOST_TEST_LV2_URI", ORVANEL_TEST_LV2_URI);
}

PluginLoader& loader()
{
    auto& s = shared();
    if (s.loader == nullptr)
    {
        makeTestHome();
        s.loader = std::make_unique<PluginLoader>();
    }
    return *s.loader;
}

void shutDown()
{
    auto& s = shared();
    s.loader.reset();
    if (s.homeIsOurs)
        s.home.deleteRecursively (false);
}

std::unique_ptr<juce::AudioPluginInstance> loadBuilt (PluginKind kind, double sampleRate, int blockSize,
                                                      juce::PluginDescription* description)
{
    auto& l = loader();
    const PluginRef ref { kind, kind == PluginKind::vst3 ? builtVst3().getFullPathName() : lv2Uri() };

    juce::PluginDescription found;
    juce::String error;
    auto instance = l.load (ref, sampleRate, blockSize, found, error);
    EXPECT_NE (instance, nullptr) << kindName (kind) << ": " << error;
    if (description != nullptr)
        *description = found;
    return instance;
}

void set (juce::AudioProcessor& plugin, PluginKind kind, const juce::String& id, const juce::String& value)
{
    juce::String error;
    EXPECT_TRUE (setParameter (plugin, id, value, kind == PluginKind::lv2, error)) << error;
}

namespace
{
// The plug-in's own state block inside what the host saved: JUCE's VST3 host keeps the component's state
// as base64 in <VST3PluginState><IComponent>; JUCE's LV2 host saves LV2 state as Turtle, where the JUCE
// LV2 wrapper's state is one base64 string. The block itself starts with magic and length (JUCE's
// copyXmlToBinary), which getXmlFromBinary checks.
std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& hostState)
{
    const auto fromBase64 = [] (const juce::String& text) -> std::unique_ptr<juce::XmlElement>
    {
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (text.trim()))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    };

    if (const auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        if (const auto* component = wrapper->getChildByName ("IComponent"))
            return fromBase64 (component->getAllSubText());
        return nullptr;
    }

    const auto turtle = hostState.toString();
    for (int start = turtle.indexOfChar ('"'); start >= 0;)
    {
        const int end = turtle.indexOfChar (start + 1, '"');
        if (end < 0)
            break;
        if (auto xml = fromBase64 (turtle.substring (start + 1, end)))
            return xml;
        start = turtle.indexOfChar (end + 1, '"');
    }
    return nullptr;
}
} // namespace

std::unique_ptr<juce::XmlElement> savedPluginState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return pluginStateXml (hostState);
}

std::optional<double> savedParameterValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto xml = savedPluginState (plugin);
    if (xml == nullptr)
        return std::nullopt;

    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id && param->hasAttribute ("value"))
            return param->getDoubleAttribute ("value");
    return std::nullopt;
}

juce::AudioBuffer<float> testSignal (double sampleRate, double seconds, int channels)
{
    const auto demo = makeDemoSound (sampleRate);
    const int length = juce::jmin (demo.getNumSamples(), (int) std::lround (seconds * sampleRate));
    juce::AudioBuffer<float> signal (juce::jmax (1, channels), length);
    signal.clear();
    for (int ch = 0; ch < channels; ++ch)
        signal.copyFrom (ch, 0, demo, juce::jmin (ch, demo.getNumChannels() - 1), 0, length);
    return signal;
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        pumpMessages (1);
    }
    return true;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return largestDifference (a, b).largest;
}
} // namespace orvanel::host::test
