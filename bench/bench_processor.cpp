#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"

#include "BenchSupport.h"

namespace
{
// The whole processor at 48 kHz in 512-sample blocks: every stage active, eight sources on and all 23
// effect parameters modulated.
void BM_ProcessorBlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    OrvanelAudioProcessor processor;
    FixedPlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.setRateAndBufferSizeDetails(rate, block);
    processor.prepareToPlay(rate, block);
    auto& bridge = *processor.processorObj->valueTreeHandler;

    makeEveryStageBusy(bridge);

    // Stereo noise, a few seconds' worth cycled, copied in as a host would hand it over.
    constexpr int noiseBlocks = 64;
    juce::AudioBuffer<float> noise(2, block * noiseBlocks);
    juce::Random random(42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    int next = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, noise, ch, next * block, block);
        next = (next + 1) % noiseBlocks;
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }

    const double samples = static_cast<double>(state.iterations()) * block;
    state.counters["ns_per_sample"] = benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessorBlock)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
