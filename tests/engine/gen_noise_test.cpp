// The process-wide noise generator: its seed at load, its draws, and how many the graph takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/gen_exported.h"

namespace {

namespace gx = gen_exported;

// An independent xoshiro256+ with the seeding the plug-in documents: SplitMix64's constants and
// mixing steps, each word continuing from the previous word (not from a separate counter).
struct Reference {
    std::uint64_t s[4];

    explicit Reference(std::uint64_t x)
    {
        for (auto& w : s) {
            x = x + 0x9E3779B97F4A7C15ull;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            x = x ^ (x >> 31);
            w = x;
        }
    }

    double next()
    {
        const std::uint64_t result = s[0] + s[3];
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = (s[3] << 45) | (s[3] >> 19);
        return static_cast<double>(result >> 11) * (1.0 / 4503599627370496.0) - 1.0;
    }
};

// The first call of the per-process counter returns 1, so the load-time seed is 1 x 1000000.
constexpr std::uint64_t kLoadSeed = 1000000;

bool freshProcessMatchesReference()
{
    Reference ref(kLoadSeed);
    for (int i = 0; i < 4; ++i)
        if (gx::noise.word(i) != ref.s[i])
            return false;
    for (int i = 0; i < 8; ++i)
        if (gx::noise.next() != ref.next())
            return false;
    return true;
}

TEST(GenNoiseDeathTest, AFreshProcessStartsFromTheLoadSeed)
{
    // A death test re-runs this binary for this test alone: a process where nothing has drawn yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(freshProcessMatchesReference() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(GenNoise, DrawsAreUniformInMinusOneToOne)
{
    gx::noise.seed(42);
    Reference ref(42);
    double lo = 1.0, hi = -1.0;
    for (int i = 0; i < 10000; ++i) {
        const double v = gx::noise.next();
        ASSERT_EQ(v, ref.next());
        ASSERT_GE(v, -1.0);
        ASSERT_LT(v, 1.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.99);
    EXPECT_GT(hi, 0.99);
}

// Two inputs and six outputs of n samples each, in one zeroed block.
struct Channels {
    explicit Channels(std::size_t n) : buf(7 * n, 0.0)
    {
        ins[0] = &buf[0];
        ins[1] = &buf[n];
        for (std::size_t k = 0; k < 6; ++k)
            outs[k] = &buf[n * (k + 1)];
    }
    std::vector<double> buf;
    double* ins[2];
    double* outs[6];
};

TEST(GenNoise, TheGraphDrawsThreeValuesPerSample)
{
    gx::CommonState* s = gx::create(48000, 100);
    Channels ch(100);
    double** ins = ch.ins;
    double** outs = ch.outs;

    gx::noise.seed(7);
    Reference ref(7);
    ASSERT_EQ(gx::process(s, ins, outs, 100), 0);
    for (int i = 0; i < 300; ++i)
        ref.next();
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(gx::noise.word(w), ref.s[w]);
    gx::destroy(s);
}

TEST(GenNoise, TwoStatesShareOneSequence)
{
    gx::CommonState* a = gx::create(48000, 10);
    gx::CommonState* b = gx::create(48000, 10);
    Channels ch(10);
    double** ins = ch.ins;
    double** outs = ch.outs;

    gx::noise.seed(99);
    Reference ref(99);
    gx::process(a, ins, outs, 10);
    gx::process(b, ins, outs, 10);
    gx::process(a, ins, outs, 10);
    for (int i = 0; i < 90; ++i)
        ref.next();
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(gx::noise.word(w), ref.s[w]);
    // Neither a reset nor a destroy touches the shared generator.
    gx::reset(a, 44100, 10);
    gx::destroy(b);
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(gx::noise.word(w), ref.s[w]);
    gx::destroy(a);
}

} // namespace
