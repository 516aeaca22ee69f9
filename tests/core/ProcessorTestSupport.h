#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "support/PlainValue.h"

// A play head whose position the test sets block by block.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set(double bpm, double ppq = 0.0, bool playing = false)
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setPpqPosition(ppq);
        info.setIsPlaying(playing);
        position = info;
    }
};

inline ValueTreeHandler& bridgeOf(OrvanelAudioProcessor& p) { return *p.processorObj->valueTreeHandler; }

inline void setPlain(OrvanelAudioProcessor& p, const juce::String& id, float plain)
{
    setPlainInRange(bridgeOf(p).apvts, id, plain);
}

inline float plainOf(OrvanelAudioProcessor& p, const juce::String& id)
{
    return bridgeOf(p).apvts.getRawParameterValue(id)->load();
}

// Prepares and lets the re-send of every parameter reach the new DSP state. The host flags come from the
// test binary's path, which says nothing about a host: they are cleared so that tempo and position count.
// The state block a host would save now, as the XML text it holds (empty when there is none).
inline juce::String savedStateText(juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
    return xml != nullptr ? xml->toString() : juce::String();
}

inline void prepare(OrvanelAudioProcessor& p, double rate, int block)
{
    bridgeOf(p).hostIsMax = false;
    bridgeOf(p).hostIsOwnApp = false;
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
    bridgeOf(p).runPendingRefresh();
}

inline void setLayout(OrvanelAudioProcessor& p, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    ASSERT_TRUE(p.setBusesLayout(layout));
}

// A deterministic test signal: a 440 Hz sine on the left, a 660 Hz sine at half level on the right.
inline float testSignal(int channel, long index, double rate = 48000.0)
{
    const double f = channel == 0 ? 440.0 : 660.0;
    const double a = channel == 0 ? 0.5 : 0.25;
    return static_cast<float>(a * std::sin(2.0 * juce::MathConstants<double>::pi * f * static_cast<double>(index) / rate));
}

inline void fillSignal(juce::AudioBuffer<float>& buffer, int channels, long offset)
{
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(ch, i, testSignal(ch, offset + i));
}
