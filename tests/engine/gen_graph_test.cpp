// Behaviour of the per-sample signal graph. Expected values are worked out from the documented
// formulas; where a smoothed parameter is involved the test waits until it has settled.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>
#include <xmmintrin.h>

#include "engine/gen_exported.h"
#include "gen_rig.h"

using namespace gen_test;

namespace {

// ---------------------------------------------------------------- pre-delay

struct PreDelayCase {
    double rate;
    long firstOffset;  // samples after the impulse where it first shows
    double first;      // its share there
    double second;     // its share one sample later
};

void PrintTo(const PreDelayCase& c, std::ostream* os) { *os << "rate " << c.rate; }

class GenPreDelay : public ::testing::TestWithParam<PreDelayCase> {};

TEST_P(GenPreDelay, AnImpulseIsSplitBetweenTheTwoNearestSamples)
{
    const PreDelayCase& c = GetParam();
    Rig rig(c.rate);
    rig.set(gx::kIngain, 1.0);
    rig.run(40000, silence);  // "ingain" glides to 1 (0.999^40000 is far below 1e-15)

    const long t0 = rig.now();
    const Outputs out = rig.run(1200, [t0](long t) { return Frame{t == t0 ? 1.0 : 0.0, 0.0}; });
    for (long k = 0; k < 1200; ++k) {
        double expected = 0.0;
        if (k == c.firstOffset)
            expected = c.first;
        else if (k == c.firstOffset + 1)
            expected = c.second;
        EXPECT_NEAR(out[2][static_cast<std::size_t>(k)], expected, 1e-9) << "offset " << k;
        EXPECT_EQ(out[3][static_cast<std::size_t>(k)], 0.0) << "offset " << k;
    }
}

// 5.805 ms: 48000 Hz -> 278.64 samples: 0.36 at +278 (reading 278.64 back between 278 and 279)
// and 0.64 at +279. 44100 Hz -> 256.0005: 0.9995 at +256, 0.0005 at +257. 192000 Hz -> 1114.56,
// limited to the line's 1000 samples: the whole impulse at +1000.
INSTANTIATE_TEST_SUITE_P(Rates, GenPreDelay,
                         ::testing::Values(PreDelayCase{48000, 278, 0.36, 0.64}, PreDelayCase{44100, 256, 0.9995, 0.0005},
                                           PreDelayCase{192000, 1000, 1.0, 0.0}));

// ---------------------------------------------------------------- dry/wet

TEST(GenDryWet, DryWetZeroGivesTheInputTimesTheGlidingOutputGain)
{
    Rig rig(48000);
    // A busy wet path that must not leak into the output.
    rig.straight();
    rig.set(gx::kFeedback, 0.9);
    rig.set(gx::kCross, 0.5);
    rig.set(gx::kColor, 0.4);
    rig.set(gx::kInmult, 9.0);
    rig.set(gx::kDel1, 4000);
    rig.set(gx::kDel2, 9000);
    rig.set(gx::kGlide, 0.2);
    rig.set(gx::kGrainfreq, 9.0);
    rig.set(gx::kGrainfreq1, 13.0);
    rig.set(gx::kStereomode, 1.0);
    rig.set(gx::kPanfreq, 4.0);
    rig.set(gx::kOutgain, 0.7);
    rig.set(gx::kDrywet, 0.0);

    std::uint64_t x = 12345;
    auto noiseIn = [&x](long) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const double a = static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5;
        return Frame{a, -0.5 * a};
    };
    std::vector<Frame> inputs;
    const Outputs out = rig.run(20000, [&](long t) {
        const Frame f = noiseIn(t);
        inputs.push_back(f);
        return f;
    });

    // The output gain glides from 0: h = (h - 0.7) x 0.999 + 0.7 once per sample.
    double h = 0.0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        h = (h - 0.7) * 0.999 + 0.7;
        ASSERT_EQ(out[0][i], inputs[i].first * h) << i;
        ASSERT_EQ(out[1][i], inputs[i].second * h) << i;
    }
}

// ---------------------------------------------------------------- envelope and gate

// "thresh" 0.5, "release" 1000: a constant 0.6 opens the gate at once; after it stops the envelope
// decays by 0.999 per sample and the gate closes only at 0.25 (half the threshold):
// 0.6 x 0.999^875 = 0.25001, 0.6 x 0.999^876 = 0.24976, so on the 876th silent sample.
TEST(GenGate, OpensAtTheThresholdAndClosesAtHalfOfIt)
{
    Rig rig(48000);
    rig.set(gx::kThresh, 0.5);
    rig.set(gx::kRelease, 1000);
    rig.run(50000, silence);

    const long start = rig.now();
    bool opened = false;
    rig.runEach(2000, [](long) { return Frame{0.6, 0.6}; }, [&](long t, const gx::Probe& p) {
        if (t == start) {
            EXPECT_EQ(p.env, 0.6);
            opened = p.gate == 1.0;
        }
        ASSERT_EQ(p.gate, 1.0) << t - start;
    });
    EXPECT_TRUE(opened);

    const long stop = rig.now();
    rig.runEach(1500, silence, [&](long t, const gx::Probe& p) {
        const long k = t - stop;  // 0 = first silent sample
        EXPECT_EQ(p.gate, k < 875 ? 1.0 : 0.0) << "silent sample " << k << " env " << p.env;
        if (k == 500) {
            EXPECT_LT(p.env, 0.5);  // below the threshold, yet the gate stays open
        }
    });
}

struct RampPoint {
    bool rising;
    long offset;  // samples after the gate changed (0 = the sample it changed on)
    double value;
};

void PrintTo(const RampPoint& c, std::ostream* os) { *os << (c.rising ? "rising" : "falling") << " +" << c.offset; }

class GenLinearRamp : public ::testing::TestWithParam<RampPoint> {};

// "explin" 0, "duckgate" 1: output 5 is the linear ramp, rising over 0.1 x release = 100 samples
// (0.01 per sample) and falling over release = 1000 samples (0.001 per sample).
TEST_P(GenLinearRamp, RisesOverATenthOfTheReleaseAndFallsOverAllOfIt)
{
    const RampPoint& c = GetParam();
    Rig rig(48000);
    rig.set(gx::kThresh, 0.5);
    rig.set(gx::kRelease, 1000);
    rig.set(gx::kDuckgate, 1.0);
    rig.set(gx::kExplin, 0.0);
    rig.run(50000, silence);

    const Outputs up = rig.run(2000, [](long) { return Frame{0.6, 0.6}; });
    if (c.rising) {
        EXPECT_NEAR(up[4][static_cast<std::size_t>(c.offset)], c.value, 1e-9);
        return;
    }
    // The gate closes on the 876th silent sample (see the gate test).
    const Outputs down = rig.run(3000, silence);
    EXPECT_NEAR(down[4][static_cast<std::size_t>(875 + c.offset)], c.value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Points, GenLinearRamp,
                         ::testing::Values(RampPoint{true, 0, 0.01}, RampPoint{true, 49, 0.5}, RampPoint{true, 98, 0.99},
                                           RampPoint{true, 99, 1.0}, RampPoint{true, 500, 1.0},
                                           RampPoint{false, 0, 0.999}, RampPoint{false, 499, 0.5},
                                           RampPoint{false, 998, 0.001}, RampPoint{false, 999, 0.0},
                                           RampPoint{false, 1500, 0.0}));

TEST(GenGate, DuckingIsTheComplementOfGating)
{
    Rig gate(48000), duck(48000);
    for (Rig* r : {&gate, &duck}) {
        r->set(gx::kThresh, 0.5);
        r->set(gx::kRelease, 1000);
        r->set(gx::kExplin, 1.0);
        r->run(50000, silence);
    }
    gate.set(gx::kDuckgate, 1.0);
    auto burst = [](long t) { return Frame{(t / 3000) % 2 == 0 ? 0.6 : 0.0, 0.6 * ((t / 3000) % 2 == 0)}; };
    const Outputs g = gate.run(12000, burst);
    const Outputs d = duck.run(12000, burst);
    for (std::size_t i = 0; i < g[4].size(); ++i) {
        ASSERT_GE(g[4][i], 0.0);
        ASSERT_LE(g[4][i], 1.0);
        ASSERT_EQ(d[4][i], 1.0 - g[4][i]) << i;
    }
}

// ---------------------------------------------------------------- modulator

// "randfact" 0: output 6 is the table cosine at the 32-bit phase n x trunc(2^32 / 48000 x f),
// mapped to 0..1. For f = 1 Hz the increment is trunc(89478.485) = 89478.
TEST(GenModulator, RandomnessZeroIsThePhaseAccumulatedCosine)
{
    Rig rig(48000);
    rig.set(gx::kScrubfreq, 1.0);
    const Outputs out = rig.run(96000, silence);
    for (std::size_t n = 0; n < out[5].size(); n += 37) {
        const std::uint32_t phase = static_cast<std::uint32_t>(n * 89478u);
        const double expected = (std::cos(6.283185307179586 * phase / 4294967296.0) + 1.0) * 0.5;
        ASSERT_NEAR(out[5][n], expected, 1e-7) << n;  // 16384-point table, linear interpolation
    }
}

TEST(GenModulator, ScrubFrequencyZeroFreezesTheModulator)
{
    Rig rig(48000);
    rig.set(gx::kRandfact, 1.0);
    const Outputs out = rig.run(20000, silence);
    // Phase and noise points stay at 0: m = ((0 - 1) x randSm + 1 + 1) x 0.5 with cos(0) = 1.
    double r = 0.0;
    for (std::size_t n = 0; n < out[5].size(); ++n) {
        r = (r - 1.0) * 0.999 + 1.0;
        ASSERT_DOUBLE_EQ(out[5][n], ((0.0 - 1.0) * r + 1.0 + 1.0) * 0.5) << n;
    }
}

// ---------------------------------------------------------------- feedback activity

struct ActivityCase {
    double fbkdamp;
    double after1000;  // activity after 1000 samples of pre-delayed silence
};

void PrintTo(const ActivityCase& c, std::ostream* os) { *os << "fbkdamp " << c.fbkdamp; }

class GenActivity : public ::testing::TestWithParam<ActivityCase> {};

TEST_P(GenActivity, DiesAwayOverFbkdampSamplesOfSilence)
{
    Rig rig(48000);
    rig.set(gx::kIngain, 1.0);
    rig.set(gx::kFbkdamp, GetParam().fbkdamp);
    rig.run(5000, [](long) { return Frame{0.5, 0.5}; });
    // The pre-delay (278.64 samples) still carries the input for 279 samples.
    rig.run(279, silence);
    rig.run(1000, silence);
    EXPECT_NEAR(gx::inspect(rig.state()).probe.act, GetParam().after1000, 1e-9);
}

// 0.999^1000 = e^(1000 ln 0.999) = e^-1.0005003 = 0.3676954.
INSTANTIATE_TEST_SUITE_P(Damping, GenActivity,
                         ::testing::Values(ActivityCase{0.0, 1.0}, ActivityCase{1000.0, 0.36769542477096373}));

// ---------------------------------------------------------------- limiters

// A constant level x is brought to x x 10^(-(20 log10 x + o) / 20) = 10^(-o / 20).
// Feedback loops (o = 0.5): a DC input with "feedback" 2 would grow without the limiters;
// each stage's limited feedback settles at 10^(-0.025) = 0.9440608762859234.
TEST(GenLimiters, FeedbackIsHeldAtMinusHalfADecibel)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kDel1, 100);
    rig.set(gx::kDel2, 100);
    rig.set(gx::kColor, 1.0);
    rig.set(gx::kFeedback, 2.0);
    rig.run(96000, [](long) { return Frame{0.5, 0.5}; });
    const gx::Probe p = gx::inspect(rig.state()).probe;
    for (double v : {p.fbHist1[0], p.fbHist1[1], p.fbHist2[0], p.fbHist2[1]})
        EXPECT_NEAR(v, 0.9440608762859234, 1e-9);
    EXPECT_LT(p.gainFb1, 1.0);
    EXPECT_LT(p.gainFb2, 1.0);
}

// Output bands (120-sample lookahead): the low band of a full-scale 50 Hz square wave peaks at
// -6 dBFS = 0.5011872336; the high band of a 5 kHz sine peaks at "ceiling" dBFS.
TEST(GenLimiters, LowBandIsHeldAtMinusSixDecibels)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kColor, 1.0);  // colour bands at 10 kHz and Nyquist: the signal passes undriven
    rig.set(gx::kDrywet, 1.0);
    rig.set(gx::kCeiling, -78.0);
    const Outputs out = rig.run(96000, [](long t) {
        const double v = (t / 480) % 2 == 0 ? 1.0 : -1.0;
        return Frame{v, v};
    });
    std::vector<double> low;
    rig.runEach(4800, [](long t) { return Frame{(t / 480) % 2 == 0 ? 1.0 : -1.0, (t / 480) % 2 == 0 ? 1.0 : -1.0}; },
                [&low](long, const gx::Probe& p) { low.push_back(p.lowLim[0]); });
    EXPECT_NEAR(peak(low, 0), 0.5011872336272722, 0.5011872336272722 * 0.005);
    EXPECT_NEAR(peak(out[0], 48000), 0.5011872336272722, 0.5011872336272722 * 0.005 + 1.3e-4);
}

struct CeilingCase {
    double ceiling;
    double amplitude;  // 10^(ceiling / 20)
};

void PrintTo(const CeilingCase& c, std::ostream* os) { *os << "ceiling " << c.ceiling; }

class GenCeiling : public ::testing::TestWithParam<CeilingCase> {};

TEST_P(GenCeiling, HighBandIsHeldAtTheCeiling)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kColor, 1.0);
    rig.set(gx::kDrywet, 1.0);
    rig.set(gx::kFreq, 10.0);
    rig.set(gx::kCeiling, GetParam().ceiling);
    auto sine = [](long t) {
        const double v = 0.9 * std::sin(6.283185307179586 * 5000.0 * static_cast<double>(t) / 48000.0);
        return Frame{v, v};
    };
    rig.run(96000, sine);
    std::vector<double> high;
    rig.runEach(4800, sine, [&high](long, const gx::Probe& p) { high.push_back(p.highLim[1]); });
    EXPECT_NEAR(peak(high, 0), GetParam().amplitude, GetParam().amplitude * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Ceilings, GenCeiling,
                         ::testing::Values(CeilingCase{-6.0, 0.5011872336272722}, CeilingCase{-20.0, 0.1},
                                           CeilingCase{-78.0, 1.2589254117941673e-4}));

// ---------------------------------------------------------------- colour bands

struct ColourCase {
    double rate;
    double color;
    double low, high;  // band edges in Hz
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << "rate " << c.rate << " color " << c.color; }

class GenColour : public ::testing::TestWithParam<ColourCase> {};

// f1 = (color + 1)^3 x 22000 + 50, f2 = color^3 x 10000, each limited to Nyquist and to at least 1.
TEST_P(GenColour, BandEdgesFollowTheColour)
{
    const ColourCase& c = GetParam();
    Rig rig(c.rate);
    rig.set(gx::kColor, c.color);
    rig.run(100000, silence);  // colour glides with 0.9995: 0.9995^100000 is below 1e-21
    const gx::Probe p = gx::inspect(rig.state()).probe;
    EXPECT_NEAR(p.colourLow, c.low, c.low * 1e-9);
    EXPECT_NEAR(p.colourHigh, c.high, c.high * 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, GenColour,
    ::testing::Values(ColourCase{44100, -1.0, 1.0, 50.0},        // f1 = 50, f2 = -10000 -> 1
                      ColourCase{44100, 0.0, 1.0, 22050.0},      // f1 = 22050 = Nyquist, f2 = 0 -> 1
                      ColourCase{48000, 0.0, 1.0, 22050.0},      // Nyquist 24000 does not limit
                      ColourCase{32000, 0.0, 1.0, 16000.0},      // limited to Nyquist 16000
                      ColourCase{44100, 0.5, 1250.0, 22050.0},   // f1 = 74300 -> 22050, f2 = 0.125 x 10000
                      ColourCase{44100, 1.0, 10000.0, 22050.0},  // f1 = 176050 -> 22050, f2 = 10000
                      ColourCase{44100, -0.5, 1.0, 2800.0}));    // f1 = 0.125 x 22000 + 50, f2 < 0 -> 1

// ---------------------------------------------------------------- second stage and panner

Outputs runBusy(double grainfreq1, double feedback)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kFeedback, feedback);
    rig.set(gx::kDel1, 3000);
    rig.set(gx::kDel2, 7000);
    rig.set(gx::kGlide, 0.3);
    rig.set(gx::kGrainfreq, 6.0);
    rig.set(gx::kGrainfreq1, grainfreq1);
    rig.set(gx::kColor, 0.2);
    rig.set(gx::kInmult, 4.0);
    rig.set(gx::kStereomode, 1.0);
    rig.set(gx::kPanfreq, 3.0);
    rig.set(gx::kRandfact, 0.7);
    rig.set(gx::kScrubfreq, 2.0);
    rig.set(gx::kDrywet, 1.0);
    gx::noise.seed(2024);
    return rig.run(48000, [](long t) {
        const double v = std::sin(0.01 * static_cast<double>(t)) * std::sin(0.0003 * static_cast<double>(t));
        return Frame{v, 0.5 * v};
    });
}

TEST(GenSecondStage, FeedbackZeroSilencesTheSecondStageWhateverItsGrainRate)
{
    const Outputs a = runBusy(3.0, 0.0);
    const Outputs b = runBusy(250.0, 0.0);
    EXPECT_GT(peak(a[0], 0), 0.01);
    for (int k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < a[k].size(); ++i)
            ASSERT_EQ(a[k][i], b[k][i]) << "out" << k + 1 << " sample " << i;
}

TEST(GenPanner, PanFrequencyZeroKeepsBothPositionsCentred)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kStereomode, 1.0);
    rig.set(gx::kFeedback, 0.3);
    rig.set(gx::kDrywet, 1.0);
    rig.runEach(3000, [](long t) { return Frame{std::sin(0.05 * static_cast<double>(t)), 0.0}; },
                [](long t, const gx::Probe& p) {
                    ASSERT_EQ(p.panA, 0.5) << t;
                    ASSERT_EQ(p.panB, 0.5) << t;
                });
}

TEST(GenPanner, PositionsMoveWithAPanFrequency)
{
    Rig rig(48000);
    rig.set(gx::kPanfreq, 20.0);
    gx::noise.seed(11);
    double lo = 1.0, hi = 0.0;
    rig.runEach(24000, silence, [&](long, const gx::Probe& p) {
        lo = std::min(lo, p.panA);
        hi = std::max(hi, p.panA);
    });
    EXPECT_LT(lo, 0.45);
    EXPECT_GT(hi, 0.55);
}

// ---------------------------------------------------------------- refusal and torn coefficients

TEST(GenHostileInput, ANullChannelRefusesEveryBlockUntilTheNextReset)
{
    Rig rig(48000, 32);
    std::vector<double> in(32, 0.25), o[6];
    double* outs[6];
    for (int k = 0; k < 6; ++k) {
        o[k].assign(32, 7.0);
        outs[k] = o[k].data();
    }
    double* ins[2] = {in.data(), in.data()};
    double* missingIn[2] = {in.data(), nullptr};

    EXPECT_EQ(gx::process(rig.state(), missingIn, outs, 32), gx::kErrorNullChannel);
    EXPECT_EQ(gx::errorCode(rig.state()), gx::kErrorNullChannel);
    EXPECT_EQ(gx::process(rig.state(), ins, outs, 32), gx::kErrorNullChannel);
    EXPECT_EQ(gx::process(rig.state(), nullptr, outs, 32), gx::kErrorNullChannel);
    for (const auto& ch : o)
        for (double v : ch)
            EXPECT_EQ(v, 7.0);
    EXPECT_EQ(rig.state()->vectorSize, 32);

    gx::reset(rig.state(), 48000, 32);
    EXPECT_EQ(gx::process(rig.state(), ins, outs, 32), gx::kErrorNone);
    EXPECT_EQ(o[0][0], 0.0);  // a fresh state: "outgain" is 0
}

// Butterworth high-pass coefficients in the converted form the parameter bridge sends.
struct HighPass {
    double a0, a1, a2, b1, b2;
};

HighPass highPass(double f, double rate)
{
    const double K = std::tan(f * 3.1415927410125732 / rate), r2 = 1.4142135623730951;
    const double D = 1.0 + r2 * K + K * K;
    return {1.0 / D, -2.0 / D, 1.0 / D, 2.0 * (K * K - 1.0) / D, (1.0 - r2 * K + K * K) / D};
}

void setHighPass(Rig& rig, const HighPass& hp)
{
    rig.set(gx::kA0, hp.a0);
    rig.set(gx::kA1, hp.a1);
    rig.set(gx::kA2, hp.a2);
    rig.set(gx::kB1, hp.b1);
    rig.set(gx::kB2, hp.b2);
}

enum class Story { Tear, Direct, Unchanged };

// Half a second of the 10 Hz high-pass, then half a second in which the set is (Tear) torn
// between the 10 Hz and the 1 kHz filter or (Direct, Unchanged) still the 10 Hz one, then one
// second of the complete 1 kHz set (Tear, Direct) or still the 10 Hz one (Unchanged).
Outputs runFilterStory(Story story)
{
    Rig rig(48000);
    // The 10 Hz high-pass inside 0.9 feedback: a one-ulp change of a single input sample moves the
    // literal graph's output by up to 1.4e-12, so the comparison floor is 1e-11 (-220 dBFS) here.
    rig.setAbsoluteFloor(1e-11);
    rig.straight();
    rig.set(gx::kFeedback, 0.9);
    rig.set(gx::kDel1, 2000);
    rig.set(gx::kDel2, 5000);
    rig.set(gx::kDrywet, 1.0);
    rig.set(gx::kPrefilter, 1.0);
    const HighPass hp10 = highPass(10.0, 48000), hp1k = highPass(1000.0, 48000);
    setHighPass(rig, hp10);
    gx::noise.seed(5);
    std::uint64_t x = 777;
    auto in = [&x](long) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const double v = static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5;
        return Frame{v, v};
    };
    Outputs all = rig.run(24000, in);
    auto append = [&all](const Outputs& more) {
        for (int k = 0; k < 6; ++k)
            all[k].insert(all[k].end(), more[k].begin(), more[k].end());
    };
    if (story == Story::Tear)
        rig.set(gx::kB2, hp1k.b2);  // b1 of the 10 Hz filter (-1.998) next to b2 of the 1 kHz one (0.83)
    append(rig.run(24000, in));
    if (story != Story::Unchanged)
        setHighPass(rig, hp1k);
    append(rig.run(48000, in));
    return all;
}

TEST(GenHostileCoefficients, ATornSetIsNotRunAndTheOutputStaysFinite)
{
    const HighPass hp10 = highPass(10.0, 48000), hp1k = highPass(1000.0, 48000);
    ASSERT_GT(std::fabs(hp10.b1), 1.0 + hp1k.b2);  // the torn pair has a pole outside the unit circle

    const Outputs torn = runFilterStory(Story::Tear);
    const Outputs direct = runFilterStory(Story::Direct);
    for (int k = 0; k < 6; ++k)
        for (std::size_t i = 0; i < torn[k].size(); ++i) {
            ASSERT_TRUE(std::isfinite(torn[k][i])) << "out" << k + 1 << " sample " << i;
            // The torn blocks ran on the last stable set, and the complete new set took over
            // exactly as if it had arrived without the tear.
            ASSERT_EQ(torn[k][i], direct[k][i]) << "out" << k + 1 << " sample " << i;
        }
}

TEST(GenHostileCoefficients, AStableSetTakesEffect)
{
    const Outputs direct = runFilterStory(Story::Direct);
    const Outputs unchanged = runFilterStory(Story::Unchanged);
    bool differs = false;
    for (std::size_t i = 48000; i < direct[0].size() && !differs; ++i)
        differs = direct[0][i] != unchanged[0][i];
    EXPECT_TRUE(differs);
}

// ---------------------------------------------------------------- subnormals

namespace subnormals {

bool normalOrZero(double x) { return x == 0.0 || !(std::fabs(x) < 2.2250738585072014e-308); }

// After a burst the filters, envelopes and feedback die away into silence; no stored value is left
// subnormal (each would slow every following sample down), and the outputs stay those of the
// literal graph (the Rig compares them), subnormal input included.
TEST(GenSubnormals, NoStoredValueIsLeftSubnormalAfterADecayIntoSilence)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kFeedback, 0.3);
    rig.set(gx::kColor, 0.2);
    rig.set(gx::kInmult, 3.0);
    rig.set(gx::kRelease, 1.0);
    // A gate threshold above 0: at "thresh" 0 the gate reads an envelope of exactly 0 as closed, and
    // subnormal input now counts as that silence, where the literal graph saw a level above 0.
    rig.set(gx::kThresh, 0.1);
    rig.set(gx::kDel1, 300);
    rig.set(gx::kDel2, 300);
    rig.run(2000, [](long t) { return Frame{std::sin(0.1 * static_cast<double>(t)), 0.5}; });
    rig.run(200000, [](long t) { return Frame{t % 2 == 0 ? 1e-310 : 0.0, -4.9e-324}; });

    const gx::GraphState& g = static_cast<gx::State*>(rig.state())->g;
    const double* values[] = {&g.env,           &g.expGate,       &g.linGate.v,       &g.act,
                              g.bq1.x1,         g.bq1.y1,         g.bq1.z1,           g.bq2.z1,
                              g.fbHist1,        g.fbHist2,        g.colour.lpHi1,     g.colour.lpLo2,
                              g.colour.apLoMid, g.colour.apLoHigh, g.dcIn,            g.dcOut,
                              g.band.lp1,       g.band.lp2,       g.band.ap,          &g.lim1.env.v};
    for (const double* v : values)
        for (int k = 0; k < (v == &g.env || v == &g.expGate || v == &g.linGate.v || v == &g.act || v == &g.lim1.env.v ? 1 : 2); ++k)
            EXPECT_TRUE(normalOrZero(v[k])) << v[k];
    EXPECT_LE(rig.worstDeviation(), 1.0);
}

class GenCallerMode : public ::testing::TestWithParam<unsigned int> {};

// The block runs with flush-to-zero and denormals-are-zero; the caller gets its own mode back.
TEST_P(GenCallerMode, TheCallersFloatingPointModeIsRestored)
{
    Rig rig(48000, 64);
    rig.straight();
    const unsigned int before = _mm_getcsr();
    _mm_setcsr(GetParam());
    std::vector<double> in(64, 0.25), o[6];
    double* outs[6];
    for (int k = 0; k < 6; ++k) {
        o[k].assign(64, 0.0);
        outs[k] = o[k].data();
    }
    double* ins[2] = {in.data(), in.data()};
    gx::process(rig.state(), ins, outs, 64);
    const unsigned int after = _mm_getcsr();
    _mm_setcsr(before);
    EXPECT_EQ(after, GetParam());
}

// The default mode, flush-to-zero and denormals-are-zero already on, and rounding towards zero.
INSTANTIATE_TEST_SUITE_P(Modes, GenCallerMode, ::testing::Values(0x1F80u, 0x9FC0u, 0x7F80u));

} // namespace subnormals

} // namespace
