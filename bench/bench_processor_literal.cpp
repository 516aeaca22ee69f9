// The whole processor side by side with the same processor running the graph as first written (the
// literal graph of the tests): the two take turns block by block, so that both meet the same load on a
// shared machine, and "speedup" is the literal one's CPU time over the graph's. Same scenario as
// BM_ProcessorBlock: eight sources on and all 23 effect parameters modulated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include <juce_events/juce_events.h>

#include "BenchSupport.h"
#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "engine/GenHandler.h"
#include "gen_exact_graph.h"

namespace
{
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

class BusyProcessor
{
public:
    explicit BusyProcessor(bool literal)
    {
        processor.setPlayHead(&playHead);
        processor.setRateAndBufferSizeDetails(kRate, kBlock);
        processor.prepareToPlay(kRate, kBlock);
        auto& bridge = *processor.processorObj->valueTreeHandler;
        makeEveryStageBusy(bridge);
        if (literal)
            gen_exported::setKernel(processor.processorObj->genHandler->genState.load(), gen_exact::literalKernel);

        juce::Random random(42);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample(ch, i, random.nextFloat() * 0.5f - 0.25f);
    }

    double timedBlock()
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, noise, ch, next * kBlock, kBlock);
        next = (next + 1) % kNoiseBlocks;
        const double t0 = threadCpuSeconds();
        processor.processBlock(buffer, midi);
        const double t = threadCpuSeconds() - t0;
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        return t;
    }

private:

    static constexpr int kNoiseBlocks = 64;
    FixedPlayHead playHead;
    OrvanelAudioProcessor processor;
    juce::AudioBuffer<float> noise { 2, kBlock * kNoiseBlocks };
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;
    int next = 0;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// "median_speedup" compares the median block times, which a busy machine disturbs least.
void BM_ProcessorSideBySide(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The literal graph keeps its caches for one state: one literal processor only.
    auto graph = std::make_unique<BusyProcessor>(false);
    auto literal = std::make_unique<BusyProcessor>(true);
    double graphSeconds = 0.0, literalSeconds = 0.0;
    std::vector<double> graphBlocks, literalBlocks;
    graphBlocks.reserve(1 << 16);
    literalBlocks.reserve(1 << 16);
    for (auto _ : state)
    {
        const double g = graph->timedBlock(), l = literal->timedBlock();
        graphSeconds += g;
        literalSeconds += l;
        if (graphBlocks.size() < graphBlocks.capacity())
        {
            graphBlocks.push_back(g);
            literalBlocks.push_back(l);
        }
    }
    const double seconds = static_cast<double>(state.iterations()) * kBlock / kRate;
    state.counters["realtime_factor"] = seconds / graphSeconds;
    state.counters["literal_realtime_factor"] = seconds / literalSeconds;
    state.counters["speedup"] = literalSeconds / graphSeconds;
    state.counters["median_speedup"] = median(literalBlocks) / median(graphBlocks);
}
BENCHMARK(BM_ProcessorSideBySide)->Unit(benchmark::kMicrosecond)->MinTime(4.0);
} // namespace
