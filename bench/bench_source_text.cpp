// Reading the modulation sources' texts ("WTpoints", "WTexp", "Steps") from a project or preset: one pass
// over the bytes, so a quarter of a megabyte reads in about the time it takes to walk it.
#include <string>

#include <benchmark/benchmark.h>

#include "modulation/SourceTree.h"

namespace
{
std::string repeatedTo (const std::string& unit, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += unit;
    return text;
}

constexpr size_t textBytes = 250 * 1024;

void BM_ReadPairs250KB (benchmark::State& state)
{
    const auto text = repeatedTo ("123,0.457;", textBytes);
    for (auto _ : state)
    {
        double sum = 0.0;
        SourceTree::readPairs (text, 0.0, [&sum] (double x, double y) { sum += x + y; });
        benchmark::DoNotOptimize (sum);
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (text.size()));
}
BENCHMARK (BM_ReadPairs250KB)->Unit (benchmark::kMillisecond);

void BM_ReadSteps250KB (benchmark::State& state)
{
    const auto text = repeatedTo ("-0.12;", textBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize (SourceTree::readSteps (text));
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (text.size()));
}
BENCHMARK (BM_ReadSteps250KB)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
