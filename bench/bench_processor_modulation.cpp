#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"

#include "BenchSupport.h"

namespace
{
// One 300 Hz modulation tick at its worst: all eight sources on (every kind, half of them synced) and
// all 39 modulatable parameters assigned, so each tick advances eight sources, moves the sources'
// frequencies and rates and converts the 23 effect targets into DSP parameters through the bridge.
void BM_ModulationTick(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    OrvanelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    processor.prepareToPlay(48000.0, 512);
    auto& bridge = *processor.processorObj->valueTreeHandler;
    auto& engine = bridge.lfoProcessor;

    for (int n = 1; n <= 8; ++n)
    {
        const auto s = juce::String(n);
        setPlain(bridge, "isOn_lfo-" + s, 1.0f);
        setPlain(bridge, "syncChoice_lfo-" + s, n > 4 ? 1.0f : 0.0f);
        setPlain(bridge, "freq_lfo-" + s, 7.0f);
        setPlain(bridge, "shape_lfo-" + s, static_cast<float>(n % 3));
    }
    for (int i = 0; i < engine.modulatableParameterIds.size(); ++i)
        setPlain(bridge, engine.modulatableParameterIds[i] + "LFOnum", static_cast<float>(i % 8 + 1));
    engine.refreshLFOProp();
    engine.checkParametersWithActiveLfo();

    const double beatsPerTick = 120.0 / 60.0 / 300.0;
    double position = 0.0;
    for (auto _ : state)
    {
        for (auto* source : engine.lfos)
            if (source != nullptr && source->isOn)
                engine.advanceLFOs(*source, beatsPerTick, position, true);
        engine.refreshParametersLFO();
        position += beatsPerTick;
    }
    state.counters["active_targets"] = engine.activeTargets.size();
}
BENCHMARK(BM_ModulationTick)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace
