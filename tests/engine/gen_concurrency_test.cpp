// Parameters written from other threads while blocks run, and states on several audio threads
// sharing the noise generator. These also run in the sanitizer builds.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/gen_exported.h"

namespace {

namespace gx = gen_exported;

// Each of the two input channels holds n samples of 0.3 and each of the six output channels n
// zeros, stored back to back in one vector, with channel k starting at offset k × n.
struct Buffers {
    explicit Buffers(long n) : in(2 * static_cast<std::size_t>(n), 0.3), out(6 * static_cast<std::size_t>(n), 0.0)
    {
        for (int k = 0; k < 2; ++k)
            ins[k] = &in[static_cast<std::size_t>(k * n)];
        for (int k = 0; k < 6; ++k)
            outs[k] = &out[static_cast<std::size_t>(k * n)];
    }
    std::vector<double> in, out;
    double* ins[2];
    double* outs[6];
};

TEST(GenConcurrency, ParametersSetFromAnotherThreadWhileBlocksRun)
{
    gx::CommonState* s = gx::create(48000, 256);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        unsigned x = 1;
        while (!stop.load()) {
            // A linear congruential step picks the parameter and the value, so the writer's
            // sequence is the same on every run.
            x = x * 1664525u + 1013904223u;
            const long index = static_cast<long>(x % 39u);
            const double span = s->paramInfo[index].clampHigh - s->paramInfo[index].clampLow;
            // The value is clampLow plus span × k/1000 with k in 0..999, so it stays in range and
            // never reaches clampHigh.
            gx::setparameter(s, index, s->paramInfo[index].clampLow + span * ((x >> 8) % 1000) / 1000.0, nullptr);
        }
    });
    Buffers b(256);
    for (int block = 0; block < 400; ++block)
        ASSERT_EQ(gx::process(s, b.ins, b.outs, 256), 0);
    stop.store(true);
    writer.join();
    // The limiters and the stable-coefficient rule keep every output a number.
    for (double v : b.out)
        EXPECT_TRUE(std::isfinite(v));
    gx::destroy(s);
}

TEST(GenConcurrency, StatesOnSeveralThreadsDrawFromTheOneGenerator)
{
    auto run = [] {
        gx::CommonState* s = gx::create(44100, 128);
        gx::setparameter(s, gx::kPanfreq, 20.0, nullptr);
        gx::setparameter(s, gx::kStereomode, 1.0, nullptr);
        Buffers b(128);
        for (int block = 0; block < 300; ++block)
            gx::process(s, b.ins, b.outs, 128);
        gx::destroy(s);
    };
    // Each thread has its own state, but both draw from the shared gx::noise.
    std::thread a(run), c(run);
    a.join();
    c.join();
    const double v = gx::noise.next();
    EXPECT_GE(v, -1.0);
    EXPECT_LT(v, 1.0);
}

} // namespace
