#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/HostState.h"
#include "core/PluginProcessor.h"
#include "core/XmlGuard.h"
#include "core/ValueTreeHandle.h"
#include "engine/ProcessorObj.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"
#include "support/ScratchFolder.h"

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What both fuzz targets share: one plug-in instance, prepared and kept for the whole run (as a host
// keeps it across loads), with HOME in a scratch folder of the run's own so presets never touch the user's.
namespace FuzzSupport
{
// Made by mkdtemp (support/ScratchFolder.h): runs side by side, and libFuzzer's worker processes, each
// have their own. Removed when the run ends through exit().
inline testsupport::ProcessScratch& scratch()
{
    static testsupport::ProcessScratch folder ("orvanel-fuzz");
    return folder;
}

inline juce::File home()
{
    return juce::File (juce::String (scratch().home()));
}

// Never destroyed: the process ends without tearing the framework down, as its statics would otherwise
// be destroyed in an order its shutdown does not expect.
inline OrvanelAudioProcessor& processor()
{
    // HOME first: the framework may look at it as it starts.
    home();
    static const auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRunning);
    static auto* const instance = []
    {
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

// A source text of pieces piece(0), piece(1), ... after head, as long as it stays within the 64 KB limit.
template <typename Piece>
juce::String filledText (const std::string& head, Piece&& piece)
{
    std::string text = head;
    for (int i = 0;; ++i)
    {
        const std::string next = piece (i);
        if (text.size() + next.size() > SourceTree::maxTextBytes)
            return juce::String (text.c_str());
        text += next;
    }
}

// A state block around an XML text.
inline juce::MemoryBlock blockOfText (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}

// The XML text inside a state block.
inline juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// Seeds: states and presets as the plug-in writes them, fresh and edited, then with every source text near
// its limit, then that near the document limit.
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

    // Every source text just under its 64 KB limit.
    for (int n = 1; n <= 8; ++n)
    {
        auto tree = apvts.state.getChildWithName ("LFO_" + juce::String (n));
        tree.setProperty ("WTpoints", filledText ({}, [] (int i) { return std::to_string (i % 512) + ",0.457;"; }), nullptr);
        tree.setProperty ("WTexp", filledText ("EXP;", [] (int i) { return std::to_string (i % 512) + ",0.25;"; }), nullptr);
        tree.setProperty ("Steps", filledText ({}, [] (int i) { return i % 2 == 0 ? "0.5;" : "-0.12;"; }), nullptr);
    }
    seeds.add (stateOf (p));

    // The same just under the document limit, the rest taken by a lock list of known and unknown entries.
    auto text = xmlTextOf (seeds.getLast()).toStdString();
    const auto at = text.find ("UI_BYPASSED=\"") + 13;
    std::string locks;
    for (int i = 0; text.size() + locks.size() < XmlGuard::maxDocumentBytes - 64; ++i)
        locks += i % 3 == 0 ? "InputGain;" : i % 3 == 1 ? "LFO_" + std::to_string (i % 9) + ";" : "x" + std::to_string (i) + ";";
    text.insert (at, locks);
    seeds.add (blockOfText (text));

    // Back to a fresh instance's state for the run.
    HostState::restore (*p.processorObj, seeds[0].getData(), (int) seeds[0].getSize());
    return seeds;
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
        scratch().remove();
        std::_Exit (0);
    }
}
} // namespace FuzzSupport
