// Speed of the DSP graph at 48 kHz in 512-sample blocks with every stage working:
// feedback with cross-feed, both grain stages, driven colour stage, random panning, ducking,
// and all four limiters pulling the level down.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gen_exported.h"
#include "gen_exact_graph.h"

namespace {

namespace gx = gen_exported;

constexpr double kRate = 48000.0;
constexpr long kBlock = 512;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void setBusyParameters(gx::CommonState* s)
{
    // High-pass 80 Hz and low-pass 9 kHz in the converted form the parameter bridge sends.
    const double pi = 3.1415927410125732, r2 = 1.4142135623730951;
    const double K = std::tan(80.0 * pi / kRate);
    const double Dh = 1.0 + r2 * K + K * K;
    const double L = 1.0 / std::tan(9000.0 * pi / kRate);
    const double El = 1.0 + r2 * L + L * L;
    const double values[][2] = {
        {gx::kA0, 1.0 / Dh},
        {gx::kA1, -2.0 / Dh},
        {gx::kA2, 1.0 / Dh},
        {gx::kB1, 2.0 * (K * K - 1.0) / Dh},
        {gx::kB2, (1.0 - r2 * K + K * K) / Dh},
        {gx::kC0, 1.0 / El},
        {gx::kC1, 2.0 / El},
        {gx::kC2, 1.0 / El},
        {gx::kD1, 2.0 * (1.0 - L * L) / El},
        {gx::kD2, (1.0 - r2 * L + L * L) / El},
        {gx::kCeiling, -24.0},
        {gx::kColor, 0.3},
        {gx::kCross, 0.6},
        {gx::kDel1, 0.25 * kRate},
        {gx::kDel2, 0.4 * kRate},
        {gx::kDelaymod, 0.5},
        {gx::kDrywet, 0.6},
        {gx::kDuckgate, 0.0},
        {gx::kExplin, 1.0},
        {gx::kFbkdamp, 1.0e6},
        {gx::kFeedback, 0.8},
        {gx::kFreq, 1200.0},
        {gx::kGateatten, 0.3},
        {gx::kGatefbk, 0.0},
        {gx::kGlide, 0.3},
        {gx::kGrainfreq, 8.0},
        {gx::kGrainfreq1, 12.0},
        {gx::kIngain, 3.0},
        {gx::kInmult, 12.0},
        {gx::kLimit, 0.5},
        {gx::kOutgain, 0.9},
        {gx::kOutmult, 1.5},
        {gx::kPanfreq, 3.0},
        {gx::kPrefilter, 0.7},
        {gx::kRandfact, 0.5},
        {gx::kRelease, 4410.0},
        {gx::kScrubfreq, 0.7},
        {gx::kStereomode, 1.0},
        {gx::kThresh, 0.2},
    };
    for (const auto& v : values)
        gx::setparameter(s, static_cast<long>(v[0]), v[1], nullptr);
}

using Process = std::function<int(gx::CommonState*, double**, double**, long)>;

// One busy state fed with stereo white noise (one second, in a loop), 512 samples per block.
class GraphRun {
public:
    explicit GraphRun(Process process, gx::Kernel kernel = nullptr)
        : process_(std::move(process)), s_(gx::create(kRate, kBlock))
    {
        gx::setKernel(s_, kernel);
        setBusyParameters(s_);
        inL_.resize(static_cast<std::size_t>(kRate));
        inR_.resize(inL_.size());
        std::uint64_t x = 0x1234567887654321ull;
        auto rnd = [&x] {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            return static_cast<double>(x >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
        };
        for (std::size_t i = 0; i < inL_.size(); ++i) {
            inL_[i] = 0.8 * rnd();
            inR_[i] = 0.8 * rnd();
        }
        outs_.assign(gx::kNumOutputs, std::vector<double>(kBlock));
        for (int k = 0; k < gx::kNumOutputs; ++k)
            outPtrs_[k] = outs_[static_cast<std::size_t>(k)].data();

        // Two seconds to let the smoothers settle and the feedback build up, then one second in which
        // each limiter's share of limited blocks is counted (reported, all should be near 1).
        for (int b = 0; b < 2 * 48000 / kBlock; ++b)
            block();
        const int countBlocks = 48000 / kBlock;
        for (int b = 0; b < countBlocks; ++b) {
            block();
            const gx::Probe p = gx::inspect(s_).probe;
            const double gains[4] = {p.gainFb1, p.gainFb2, p.gainLow, p.gainHigh};
            for (int k = 0; k < 4; ++k)
                limiting[k] += gains[k] < 1.0 ? 1.0 / countBlocks : 0.0;
        }
    }
    ~GraphRun() { gx::destroy(s_); }
    GraphRun(const GraphRun&) = delete;
    GraphRun& operator=(const GraphRun&) = delete;

    // One block; returns the thread CPU time it took.
    double timedBlock()
    {
        const double t0 = threadCpuSeconds();
        block();
        const double t = threadCpuSeconds() - t0;
        benchmark::DoNotOptimize(outPtrs_[0][kBlock - 1]);
        return t;
    }

    double limiting[4] = {0, 0, 0, 0};

private:
    void block()
    {
        double* ins[2] = {inL_.data() + pos_, inR_.data() + pos_};
        process_(s_, ins, outPtrs_, kBlock);
        pos_ += kBlock;
        if (pos_ + kBlock > inL_.size())
            pos_ = 0;
    }

    Process process_;
    gx::CommonState* s_;
    std::vector<double> inL_, inR_;
    std::vector<std::vector<double>> outs_;
    double* outPtrs_[gx::kNumOutputs];
    std::size_t pos_ = 0;
};

// The graph as first written, on its own caches.
Process literalGraph()
{
    auto caches = std::make_shared<gen_exact::Caches>(gen_exact::freshCaches());
    return [caches](gx::CommonState* s, double** in, double** out, long n) {
        return gen_exact::process(s, *caches, in, out, n);
    };
}

void report(benchmark::State& state, double cpuSeconds, const double* limiting)
{
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["realtime_factor"] = (samples / kRate) / cpuSeconds;
    state.counters["ns_per_sample"] = cpuSeconds * 1e9 / samples;
    const char* names[4] = {"limiting_fb1", "limiting_fb2", "limiting_low", "limiting_high"};
    for (int k = 0; k < 4; ++k)
        state.counters[names[k]] = limiting[k];
}

void runGraph(benchmark::State& state, Process process)
{
    GraphRun run(std::move(process));
    double cpuSeconds = 0.0;
    for (auto _ : state)
        cpuSeconds += run.timedBlock();
    report(state, cpuSeconds, run.limiting);
}

void BM_GenProcess(benchmark::State& state) { runGraph(state, &gx::process); }
void BM_GenProcessLiteral(benchmark::State& state) { runGraph(state, literalGraph()); }

// The graph and the literal graph taking turns block by block, so that both meet the same load on a
// shared machine: "speedup" is the literal graph's CPU time over the graph's.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// "median_speedup" compares the median block times, which a busy machine disturbs least.
void sideBySide(benchmark::State& state, gx::Kernel kernel)
{
    GraphRun graph(&gx::process, kernel), literal(literalGraph());
    double graphSeconds = 0.0, literalSeconds = 0.0;
    std::vector<double> graphBlocks, literalBlocks;
    graphBlocks.reserve(1 << 16);
    literalBlocks.reserve(1 << 16);
    for (auto _ : state) {
        const double g = graph.timedBlock(), l = literal.timedBlock();
        graphSeconds += g;
        literalSeconds += l;
        if (graphBlocks.size() < graphBlocks.capacity()) {
            graphBlocks.push_back(g);
            literalBlocks.push_back(l);
        }
    }
    report(state, graphSeconds, graph.limiting);
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.counters["literal_realtime_factor"] = (samples / kRate) / literalSeconds;
    state.counters["speedup"] = literalSeconds / graphSeconds;
    state.counters["median_speedup"] = median(literalBlocks) / median(graphBlocks);
}

// The kernel create picks (x86-64-v3 where the processor has it), and the baseline x86-64 one.
void BM_GenSideBySide(benchmark::State& state) { sideBySide(state, nullptr); }
void BM_GenSideBySideBaseline(benchmark::State& state) { sideBySide(state, gx::kernelFor(false)); }

BENCHMARK(BM_GenProcess)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_GenProcessLiteral)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_GenSideBySide)->Unit(benchmark::kMicrosecond)->MinTime(4.0);
BENCHMARK(BM_GenSideBySideBaseline)->Unit(benchmark::kMicrosecond)->MinTime(4.0);

} // namespace
