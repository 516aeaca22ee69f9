#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/ValueTreeHandle.h"

// Sets a parameter in its plain units, as a host would. A value outside the parameter's range stops the
// benchmark: the framework would clamp it, and the figures would belong to other settings than the named.
inline void setPlain(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    auto* parameter = tree.getParameter(id);
    const bool inRange = parameter != nullptr && parameter->getNormalisableRange().start <= plain
                         && plain <= parameter->getNormalisableRange().end;
    if (!inRange)
    {
        std::fprintf(stderr, "%s = %g: no such parameter or outside its range\n", id.toRawUTF8(), (double) plain);
        std::abort();
    }
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

inline void setPlain(ValueTreeHandler& bridge, const juce::String& id, float plain)
{
    setPlain(bridge.apvts, id, plain);
}

// The busy scenario of the processor benchmarks: every stage active (feedback 0.8 with cross, grains at 8 Hz,
// colour 0.3 with drive, random pan, duck gate), eight sources on and all 23 effect parameters modulated.
inline void makeEveryStageBusy(ValueTreeHandler& bridge)
{
    setPlain(bridge, "Feedback", 0.8f);
    setPlain(bridge, "Cross", 1.0f);
    setPlain(bridge, "GainFreq", 8.0f);
    setPlain(bridge, "Color", 0.3f);
    setPlain(bridge, "Overdrive", 30.0f);
    setPlain(bridge, "StereoMode", 1.0f);
    setPlain(bridge, "DuckGate", 1.0f);
    for (int n = 1; n <= 8; ++n)
    {
        setPlain(bridge, "isOn_lfo-" + juce::String(n), 1.0f);
        setPlain(bridge, "freq_lfo-" + juce::String(n), 0.5f * n);
        setPlain(bridge, "shape_lfo-" + juce::String(n), static_cast<float>(n % 3));
    }
    for (int i = 0; i < 23; ++i)
        setPlain(bridge, bridge.modulatableParameterIds[i] + "LFOnum", static_cast<float>(i % 8 + 1));
    bridge.lfoProcessor.refreshLFOProp();
    bridge.lfoProcessor.checkParametersWithActiveLfo();
    bridge.runPendingRefresh();
}

// A transport standing at the start of a song at 120 BPM, playing: what the processor benchmarks run under.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        info.setPpqPosition(0.0);
        info.setIsPlaying(true);
        return info;
    }
};
