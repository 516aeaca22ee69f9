#pragma once

// The built plug-in files as a host finds them, and the pieces the host tests share.

#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvanel::host
{
// Test names and failure messages name the format.
inline void PrintTo (PluginKind kind, std::ostream* os)
{
    *os << (kind == PluginKind::vst3 ? "VST3" : "LV2");
}
} // namespace orvanel::host

namespace orvanel::host::test
{
// The VST3 bundle and the LV2 bundle of this build, and the LV2 URI.
juce::File builtVst3();
juce::File builtLv2Bundle();
juce::String lv2Uri();

// The shared loader. Made on first use, after HOME has been pointed at a fresh folder whose ~/.lv2 holds a
// link to the built LV2 bundle (JUCE's LV2 host reads ~/.lv2 only when the loader is made).
PluginLoader& loader();
// Destroys the loader and deletes the temporary HOME; main calls it before JUCE shuts down.
void shutDown();

// Loads the built plug-in in the given format; fails the test (and returns null) when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadBuilt (PluginKind kind, double sampleRate, int blockSize,
                                                      juce::PluginDescription* description = nullptr);

// Sets a parameter in plain units; fails the test when it cannot.
void set (juce::AudioProcessor& plugin, PluginKind kind, const juce::String& id, const juce::String& value);

// The plug-in's own state block (its root "Orvanel" element) inside what the host saves with its project,
// or null.
std::unique_ptr<juce::XmlElement> savedPluginState (juce::AudioPluginInstance& plugin);

// The plain value of a parameter as the plug-in saves it in its state (the "PARAM" element with that "id"),
// read from what the host saves with its project (JUCE's VST3 or LV2 host).
std::optional<double> savedParameterValue (juce::AudioPluginInstance& plugin, const juce::String& id);

// The first `seconds` of the demo sound at the given rate, as `channels` channels (a mono source is
// the left channel).
juce::AudioBuffer<float> testSignal (double sampleRate, double seconds, int channels);

// Largest sample difference of two buffers of the same shape (+inf when the shapes differ).
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Runs the message loop (where the hosted plug-in runs its timers) until `condition` holds; false when it
// still does not after timeoutMs.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

// Settling time for tests: the plug-in refreshes its DSP from its message thread after prepareToPlay.
inline constexpr int settleMilliseconds = 400;

inline const char* kindName (PluginKind kind)
{
    return kind == PluginKind::vst3 ? "VST3" : "LV2";
}
} // namespace orvanel::host::test
