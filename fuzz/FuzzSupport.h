#pragma once

#include <cstdint>
#include <cstdlib>

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/HostState.h"
#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "engine/ProcessorObj.h"
#include "presets/PresetService.h"

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What both fuzz targets share: one plug-in instance, prepared and kept for the whole run (as a host
// keeps it across loads), with HOME in a fresh temporary folder so presets never touch the user's.
namespace FuzzSupport
{
inline juce::File home()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orvanel-fuzz-" + juce::String (juce::Time::getCurrentTime().toMilliseconds()));
        f.createDirectory();
        setenv ("HOME", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder;
}

// Never destroyed: the process ends without tearing the framework down, as its statics would otherwise
// be destroyed in an order its shutdown does not expect.
inline OrvanelAudioProcessor& processor()
{
    static const auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRunning);
    static auto* const instance = []
    {
        home();
        auto* p = new OrvanelAudioProcessor();
        p->processorObj->presetService->showWarning = [] (const juce::String&, const juce::String&) {};
        p->setRateAndBufferSizeDetails (48000.0, 64);
        p->prepareToPlay (48000.0, 64);
        return p;
    }();
    return *instance;
}

inline juce::MemoryBlock stateOf (OrvanelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// After a load: the message thread's refresh, one audio block, and a save. Whatever was loaded, what
// the plug-in saves must be a block it accepts again.
inline void exercise (OrvanelAudioProcessor& p)
{
    p.processorObj->valueTreeHandler->runPendingRefresh();

    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.25f * (float) ((i * (ch + 3)) % 17) / 17.0f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    const auto saved = stateOf (p);
    if (! HostState::restore (*p.processorObj, saved.getData(), (int) saved.getSize()))
        abort();
}

// Seeds: states and presets as the plug-in writes them, fresh and edited.
inline juce::Array<juce::MemoryBlock> seedStates()
{
    auto& p = processor();
    juce::Array<juce::MemoryBlock> seeds;
    seeds.add (stateOf (p));

    auto& apvts = p.processorObj->valueTreeHandler->apvts;
    auto set = [&apvts] (const char* id, float plain)
    {
        if (auto* param = apvts.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (plain));
    };
    set ("isOn_lfo-1", 1.0f);
    set ("DryWetLFOnum", 1.0f);
    set ("shape_lfo-1", 2.0f);
    set ("Feedback", 0.8f);
    auto source = apvts.state.getChildWithName ("LFO_1");
    source.setProperty ("WTpoints", "0,0.5;100,0.9;300,0.1;511,0.5;", nullptr);
    source.setProperty ("WTexp", "EXP;50,0.7;200,0.333;400,0.25;", nullptr);
    source.setProperty ("Steps", "1;-1;0.5;-0.12;0.333;0;1;-1;", nullptr);
    source.setProperty ("NumSteps", 16, nullptr);
    source.setProperty ("ChaosMode", 3, nullptr);
    apvts.state.setProperty (PresetService::PRESET_VERSION_ID, "1.1", nullptr);
    p.processorObj->presetService->setLockedIds ({ "InputGain", "LFO_3" });
    seeds.add (stateOf (p));

    // Back to a fresh instance's state for the run.
    HostState::restore (*p.processorObj, seeds[0].getData(), (int) seeds[0].getSize());
    return seeds;
}

// The XML text inside a state block.
inline juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// With ORVANEL_FUZZ_SEEDS=folder the target writes its seed corpus there and exits.
template <typename WriteSeeds>
void writeSeedsIfAsked (WriteSeeds&& write)
{
    if (const char* folder = std::getenv ("ORVANEL_FUZZ_SEEDS"))
    {
        const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (folder));
        dir.createDirectory();
        write (dir);
        std::_Exit (0);
    }
}
} // namespace FuzzSupport
