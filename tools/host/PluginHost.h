#pragma once

// A small offline host for plug-in files, on JUCE's own hosting classes: it loads a VST3 by path or an
// LV2 by URI, sets parameters in plain units, moves state between instances and renders audio in blocks.
// Everything here runs on the message thread (the thread that made the ScopedJuceInitialiser_GUI).
// The render sequence itself (RenderSequence.h) is shared with the in-process renderer.

#include "host/RenderSequence.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace Steinberg::Vst
{
class IComponent;
}

namespace orvanel::host
{
enum class PluginKind
{
    vst3,
    lv2
};

struct PluginRef
{
    PluginKind kind = PluginKind::vst3;
    juce::String pathOrUri;   // a .vst3 bundle path, or an LV2 plug-in URI
};

// Owns the hosting formats. Make it after HOME is final: JUCE 7.0.5's LV2 host reads the bundles under
// ~/.lv2 (and /usr/lib/lv2, /usr/local/lib/lv2) once, when the format is made; LV2_PATH is not read.
class PluginLoader
{
public:
    PluginLoader();
    ~PluginLoader();

    // Fills the description of the first plug-in in the file or with the URI.
    bool describe (const PluginRef& ref, juce::PluginDescription& result, juce::String& error);

    std::unique_ptr<juce::AudioPluginInstance> create (const juce::PluginDescription& description,
                                                       double sampleRate, int blockSize, juce::String& error);

    // describe + create.
    std::unique_ptr<juce::AudioPluginInstance> load (const PluginRef& ref, double sampleRate, int blockSize,
                                                     juce::PluginDescription& description, juce::String& error);

private:
    juce::AudioPluginFormatManager formats;
};

//==============================================================================
// Finds a parameter by the plug-in's own parameter ID. Hosted parameters do not carry that ID as such:
// a JUCE VST3 reports the number it hashed from the ID, a JUCE LV2 the parameter's URI, which ends in the
// ID. An in-process processor's AudioProcessorParameterWithID matches directly. Falls back to the name.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

// The normalised value (0..1) for a value in the parameter's plain units ("-6" for -6 dB, "2" or "Pitch"
// for the third choice, "1" or "on" for a switch). How:
//  - A RangedAudioParameter (in-process) converts through its own range.
//  - Otherwise the parameter's own text conversion (getValueForText, which a JUCE VST3 answers with the
//    plug-in's valueFromString and a JUCE LV2 with its port range) is used if the value it gives reads
//    back (getText) as the requested value, to the decimals shown.
//  - Discrete parameters then accept a step's text, or an integer k as the k-th step (k = 0..steps-1),
//    which is the plain value of choices and switches. JUCE 7.0.5's LV2 host mislabels enumerations,
//    so there only the integer form is used; an LV2 integer parameter whose range does not start at 0
//    needs the normalised form (setParameterNormalised).
// Returns nothing, with a reason, when the text fits none of these.
std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text,
                                         bool isLv2, juce::String& error);

// Sets "ID" to a plain value (see normalisedValueFor) with setValueNotifyingHost.
bool setParameter (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText,
                   bool isLv2, juce::String& error);
bool setParameterNormalised (juce::AudioProcessor& processor, const juce::String& id, float normalised,
                             juce::String& error);

//==============================================================================
// A VST3's state saved and restored straight through its component (IComponent::getState and setState),
// as a DAW's engine does on a thread of its own. JUCE's hosting (getStateInformation, setStateInformation)
// takes the message-manager lock and flushes its parameter queue around the same calls; this does neither
// and leaves the edit controller alone. The blocks have the layout getStateInformation gives (the
// component's state in base64 inside <VST3PluginState><IComponent>), so either side reads the other's.
class Vst3ComponentState
{
public:
    // On the message thread. Holds nothing for a plug-in that is not a VST3 (isValid() is false then).
    explicit Vst3ComponentState (juce::AudioPluginInstance& instance);

    bool isValid() const noexcept { return component != nullptr; }

    // Any thread but the audio thread, while the instance lives. False when the plug-in refused.
    bool save (juce::MemoryBlock& destData) const;
    // VST3 puts a component's restore on the UI thread, and JUCE's VST3 wrapper relies on it (it flags the
    // restore in a plain field its parameter callbacks on the message thread read). From another thread,
    // hold the message thread still meanwhile, as JUCE's own hosting does with its message-manager lock.
    bool restore (const void* data, int sizeInBytes) const;

private:
    Steinberg::Vst::IComponent* component = nullptr;
};

//==============================================================================
// The host's audio thread, as a DAW runs one while a plug-in's editor is open: blocks of silence through the
// instance, each a block's duration after the one before, as a sound card asks for them, for as long as it
// lives. Everything the host set on a parameter since a block reaches the plug-in with the next one (JUCE's
// VST3 hosting hands every value set since the last block over with the next, as Ardour's does), so what a
// person changes in the editor comes back to the plug-in on this thread.
// Made and destroyed on the message thread, between prepareToPlay and releaseResources; nothing else may
// process the instance meanwhile.
class AudioThread
{
public:
    // `aroundBlock`, when given, is called on the audio thread just before (true) and just after (false)
    // each block.
    AudioThread (juce::AudioProcessor& processor, int blockSize, std::function<void (bool before)> aroundBlock = {});
    // Stops after the block under way.
    ~AudioThread();

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    std::int64_t blocks() const noexcept { return processed.load(); }

private:
    void run();

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    const std::function<void (bool)> aroundBlock;
    const std::chrono::nanoseconds blockDuration;
    std::atomic<bool> stop { false };
    std::atomic<std::int64_t> processed { 0 };
    std::thread thread;
};

//==============================================================================
// Saves the state of `from`, makes a fresh instance of the same plug-in and restores the state into it.
std::unique_ptr<juce::AudioPluginInstance> moveStateToFreshInstance (PluginLoader& loader,
                                                                     const juce::PluginDescription& description,
                                                                     juce::AudioPluginInstance& from,
                                                                     const RenderSettings& settings,
                                                                     juce::String& error);

//==============================================================================
// The demo input: two seconds of stereo, a plucked tone (decaying harmonics, slightly different in each
// channel) every half second, each 0.45 s long with a short fade at its end, then silence. Peak 0.5 (-6 dBFS).
juce::AudioBuffer<float> makeDemoSound (double sampleRate);

juce::String describePlugin (const juce::PluginDescription& description, const juce::AudioProcessor& instance);
} // namespace orvanel::host
