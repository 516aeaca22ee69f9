// The pair maths against the maths library: millions of arguments over the ranges the graph uses and
// beyond, plus the edges; the worst error in ulps is reported and bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <vector>

#include "engine/gen_exported.h"
#include "engine/gen_pairmath.h"

namespace {

namespace pm = gen_pairmath;

// Gives the error of got in units of the last place of want. Equal values give 0, so +0 against -0
// counts as exact; any infinity or NaN on either side gives infinity. For want = 1.0 the ulp is
// 2^-52, so got = 1.0 + 2^-51 scores 2.
double ulpsBetween(double got, double want)
{
    if (got == want)
        return 0.0;
    if (!std::isfinite(want) || !std::isfinite(got))
        return std::numeric_limits<double>::infinity();
    const double a = std::fabs(want);
    // Below the smallest normal the spacing of doubles is fixed at denorm_min; above it the
    // spacing is the step from |want| up to the next double.
    const double ulp = a < std::numeric_limits<double>::min() ? std::numeric_limits<double>::denorm_min()
                                                              : std::nextafter(a, INFINITY) - a;
    return std::fabs(got - want) / ulp;
}

// Compares bit patterns, so -0.0 and 0.0 differ; any two NaNs match whatever their sign or
// payload.
bool sameBits(double a, double b)
{
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y || (std::isnan(a) && std::isnan(b));
}

typedef __m128d (*PairFn)(__m128d);

// Running result of a sweep: the largest ulp error seen, the argument that gave it, and how many
// arguments were checked.
struct Sweep {
    double worst = 0.0;
    double worstAt = 0.0;
    long count = 0;
};

// Arguments in pairs; both lanes checked.
void check(Sweep& s, const PairFn& f, double (*lib)(double), double a, double b)
{
    alignas(16) double out[2];
    // _mm_set_pd takes the high lane first, so a sits in lane 0 and lands in out[0], matching
    // in[0].
    _mm_store_pd(out, f(_mm_set_pd(b, a)));
    const double in[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        const double e = ulpsBetween(out[k], lib(in[k]));
        // The negated test also records a NaN error, which an ordinary greater-than comparison
        // would pass over.
        if (!(e <= s.worst)) {
            s.worst = e;
            s.worstAt = in[k];
        }
        ++s.count;
    }
}

// n arguments spread evenly over [lo, hi], plus the same number spread evenly in the exponent when
// the range is positive.
void sweep(Sweep& s, const PairFn& f, double (*lib)(double), double lo, double hi, long n)
{
    // Steps by two because each check takes a pair, so n arguments take n/2 calls. The offsets
    // 0.37 and 1.61 keep the points off the even grid; with lo = 0, hi = 8, n = 8 the first pair
    // is 0.37 and 1.61.
    for (long i = 0; i < n; i += 2) {
        const double a = lo + (hi - lo) * (static_cast<double>(i) + 0.37) / static_cast<double>(n);
        const double b = lo + (hi - lo) * (static_cast<double>(i) + 1.61) / static_cast<double>(n);
        check(s, f, lib, a, b);
    }
    // The logarithmic pass gives each binade equal weight. It needs lo > 0, so a range that starts
    // at zero or below gets only the linear pass.
    if (lo > 0.0) {
        const double l0 = std::log(lo), l1 = std::log(hi);
        for (long i = 0; i < n; i += 2)
            check(s, f, lib, std::exp(l0 + (l1 - l0) * (static_cast<double>(i) + 0.5) / static_cast<double>(n)),
                  std::exp(l0 + (l1 - l0) * (static_cast<double>(i) + 1.5) / static_cast<double>(n)));
    }
}

void report(const char* name, const Sweep& s)
{
    std::cout << name << ": " << s.count << " arguments, worst " << s.worst << " ulp at " << s.worstAt << "\n";
    // Besides printing, fails the test when the worst error exceeds 2 ulps; a NaN worst fails too.
    EXPECT_LE(s.worst, 2.0) << name << " at " << s.worstAt;
}

// Plain function wrappers give each library routine the double(*)(double) shape; pow(10, x) serves
// as the reference for exp10.
double sinLib(double x) { return std::sin(x); }
double cosLib(double x) { return std::cos(x); }
double log10Lib(double x) { return std::log10(x); }
double exp10Lib(double x) { return std::pow(10.0, x); }

// Each wrapper keeps one half of the sin/cos pair result so it fits PairFn.
__m128d sinPair(__m128d x) { return pm::sinCosPair(x).sin; }
__m128d cosPair(__m128d x) { return pm::sinCosPair(x).cos; }
const PairFn kSin = sinPair;
const PairFn kCos = cosPair;
const PairFn kLog10 = pm::log10Pair;
const PairFn kExp10 = pm::exp10Pair;

// Limiter levels run from the smallest normal signal to far above full scale.
TEST(GenPairMath, Log10IsWithinTwoUlpsOfTheLibrary)
{
    Sweep s;
    // Covers every positive normal double, from the smallest normal to the largest finite value.
    sweep(s, kLog10, log10Lib, 2.2250738585072014e-308, 1.7976931348623157e308, 2000000);
    sweep(s, kLog10, log10Lib, 1e-6, 16.0, 2000000);
    sweep(s, kLog10, log10Lib, 0.7, 1.42, 1000000);  // around 1, where the result is small
    // Walks each power of two from 2^-1022 to 2^1023 with its neighbours on both sides and a point
    // between powers, where an exponent split is most likely to slip.
    for (int e = -1022; e < 1024; ++e) {
        const double p = std::ldexp(1.0, e);
        check(s, kLog10, log10Lib, p, std::nextafter(p, 0.0));
        check(s, kLog10, log10Lib, std::nextafter(p, INFINITY), p * 0.7071067811865476);
    }
    report("log10", s);
}

// Limiter gains: 10^(-0.05 x reduction) for reductions from 0 up to thousands of dB.
TEST(GenPairMath, Exp10IsWithinTwoUlpsOfTheLibrary)
{
    Sweep s;
    // Arguments from -300 to 300 keep 10^x inside the normal range, about 1e-300 to 1e300.
    sweep(s, kExp10, exp10Lib, -300.0, 300.0, 2000000);
    sweep(s, kExp10, exp10Lib, -5.0, 0.0, 2000000);
    sweep(s, kExp10, exp10Lib, -1e-3, 1e-3, 1000000);
    // Every integer exponent, where the library result is an exact or near-exact power of ten, and
    // the double just below it towards zero.
    for (int k = -300; k <= 300; ++k)
        check(s, kExp10, exp10Lib, static_cast<double>(k), std::nextafter(static_cast<double>(k), 0.0));
    report("exp10", s);
}

// Saturator arguments (driven middle band, up to hundreds) and filter angles in [0, pi].
TEST(GenPairMath, SineAndCosineAreWithinTwoUlpsOfTheLibrary)
{
    Sweep sn, cs;
    // One loop serves both functions; the sweep's address picks sin or cos and the matching
    // library routine.
    for (auto* pair : {&sn, &cs}) {
        const PairFn& f = pair == &sn ? kSin : kCos;
        double (*lib)(double) = pair == &sn ? sinLib : cosLib;
        sweep(*pair, f, lib, -8.0, 8.0, 2000000);
        sweep(*pair, f, lib, 0.0, 3.1415926535897936, 1000000);
        sweep(*pair, f, lib, -2000.0, 2000.0, 2000000);
        sweep(*pair, f, lib, 1.5e-8, 1e-3, 500000);
        // Large arguments, up to 2^19, stress the range reduction.
        sweep(*pair, f, lib, 1000.0, 524288.0, 1000000);
        for (int k = -2000; k <= 2000; ++k) {
            // Multiples of the double nearest pi/2, where one of sin and cos is close to zero and
            // relative error is hardest to keep.
            const double x = k * 1.5707963267948966;
            check(*pair, f, lib, x, std::nextafter(x, INFINITY));
            check(*pair, f, lib, std::nextafter(x, -INFINITY), -x);
        }
    }
    report("sin", sn);
    report("cos", cs);
}

// Outside the fast path every argument gets the library's own result, whatever the other element is.
TEST(GenPairMath, EdgeArgumentsGetTheLibrarysResult)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double sub = std::numeric_limits<double>::denorm_min(), big = 1.7976931348623157e308;
    // Signed zeros, subnormals, infinities, NaN and the largest finite values, shared by all four
    // functions.
    const std::vector<double> common = {0.0, -0.0, sub, -sub, 1e-310, -1e-310, inf, -inf, nan, big, -big};
    struct Fn {
        PairFn pair;
        double (*lib)(double);
        const char* name;
        std::vector<double> more;  // further arguments outside this function's fast path
    };
    const Fn fns[] = {
        {kSin, sinLib, "sin", {1e-9, -1e-9, 1e-20, 6e5, -1e6, 1e20}},
        {kCos, cosLib, "cos", {1e-9, -1e-9, 1e-20, 6e5, -1e6, 1e20}},
        {kLog10, log10Lib, "log10", {-1.0, -1e-300, -big}},
        {kExp10, exp10Lib, "exp10", {301.0, -301.0, 400.0, -1e5, 1e300}},
    };
    for (const Fn& fn : fns) {
        std::vector<double> args = common;
        args.insert(args.end(), fn.more.begin(), fn.more.end());
        for (double a : args)
            for (double other : {0.5, a}) {
                alignas(16) double out[2];
                _mm_store_pd(out, fn.pair(_mm_set_pd(other, a)));
                EXPECT_TRUE(sameBits(out[0], fn.lib(a))) << fn.name << "(" << a << ") = " << out[0];
                EXPECT_TRUE(sameBits(out[1], fn.lib(other)) || ulpsBetween(out[1], fn.lib(other)) <= 2.0)
                    << fn.name << "(" << other << ") = " << out[1];
            }
    }
}

} // namespace

namespace {

// The graph built for x86-64-v3 (four-wide limiter maths) gives the baseline graph's results bit for
// bit, on every output of a busy run.
TEST(GenKernels, TheX86_64V3GraphMatchesTheBaselineBitForBit)
{
    namespace gx = gen_exported;
    if (!gx::cpuHasX86_64V3())
        GTEST_SKIP() << "this processor has no x86-64-v3";
    // Both states are built alike; only the kernel passed to setKernel differs.
    gx::CommonState* st[2] = {gx::create(48000, 256), gx::create(48000, 256)};
    gx::setKernel(st[0], gx::kernelFor(false));
    gx::setKernel(st[1], gx::kernelFor(true));
    // Pairs of parameter index and value stored as doubles; the index is cast back to long when it
    // is set.
    const double values[][2] = {{gx::kA0, 1.0},       {gx::kC0, 1.0},      {gx::kFeedback, 1.7},  {gx::kCross, 0.4},
                                {gx::kDel1, 3000},    {gx::kDel2, 9000},   {gx::kGlide, 0.3},     {gx::kGrainfreq, 7},
                                {gx::kGrainfreq1, 11}, {gx::kColor, 0.3},   {gx::kInmult, 9},      {gx::kLimit, 0.5},
                                {gx::kOutmult, 2},    {gx::kStereomode, 1}, {gx::kPanfreq, 3},     {gx::kRandfact, 0.5},
                                {gx::kScrubfreq, 0.7}, {gx::kIngain, 3},    {gx::kOutgain, 0.9},   {gx::kDrywet, 0.6},
                                {gx::kCeiling, -30},  {gx::kFreq, 900},    {gx::kThresh, 0.2},    {gx::kDuckgate, 1}};
    for (gx::CommonState* s : st)
        for (const auto& v : values)
            gx::setparameter(s, static_cast<long>(v[0]), v[1], nullptr);
    std::vector<double> in(256), out[2][6];
    double* outs[2][6];
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 6; ++k) {
            out[i][k].assign(256, 0.0);
            outs[i][k] = out[i][k].data();
        }
    // A 64-bit linear congruential generator: the top 53 bits over 2^53 give [0, 1), shifted to
    // [-0.5, 0.5). The fixed start makes every run use the same input.
    std::uint64_t x = 99;
    for (int block = 0; block < 400; ++block) {
        for (double& v : in) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            v = static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5;
        }
        double* ins[2] = {in.data(), in.data()};
        // The generator is shared by every state, so its words are saved before the first run and
        // restored before the second. Both graphs then draw the same noise, and any difference
        // comes from the kernels alone.
        std::uint64_t words[4];
        for (int k = 0; k < 4; ++k)
            words[k] = gx::noise.word(k);
        gx::process(st[0], ins, outs[0], 256);
        for (int k = 0; k < 4; ++k)
            gx::noise.setWord(k, words[k]);
        gx::process(st[1], ins, outs[1], 256);
        // All six outputs are compared sample by sample with sameBits, so a NaN in both counts as
        // a match.
        for (int k = 0; k < 6; ++k)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(sameBits(out[0][k][static_cast<std::size_t>(i)], out[1][k][static_cast<std::size_t>(i)]))
                    << "out" << k + 1 << " block " << block << " sample " << i;
    }
    for (gx::CommonState* s : st)
        gx::destroy(s);
}

} // namespace
