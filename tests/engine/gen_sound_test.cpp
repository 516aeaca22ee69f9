// What the wet path sounds like, stage by stage: echo times and gains, cross-feed, the saturator, the
// DC blocker, the gate on the feedback, the second channel's time, the panner and the second stage.
// The filters are wires (Rig::straight) and the modulator is held still unless a test sweeps it:
// with "scrubfreq" 0 the cosine stays at cos(0) = 1 and the noise points at 0, so
// m = ((0 - 1) x randfact + 1 + 1) x 0.5 = 1 - randfact / 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/gen_exported.h"
#include "gen_rig.h"

using namespace gen_test;

namespace {

// Every smoother settled: 0.999^80000 and 0.9995^80000 are far below 1e-13.
constexpr long kSettle = 80000;

// Wires, the band edges of "color" 1 (10 kHz and Nyquist: a first sample shows at once), the gate
// closed for good ("thresh" 2 is above any envelope of these inputs) and the activity at 1
// ("fbkdamp" 0).
void wetWires(Rig& rig, double del1, double del2, double randfact)
{
    rig.straight();
    rig.set(gx::kColor, 1.0);
    rig.set(gx::kDrywet, 1.0);
    rig.set(gx::kThresh, 2.0);
    rig.set(gx::kDuckgate, 1.0);
    rig.set(gx::kDel1, del1);
    rig.set(gx::kDel2, del2);
    rig.set(gx::kRandfact, randfact);
}

std::vector<gx::Probe> probes(Rig& rig, long n, const std::function<Frame(long)>& in)
{
    std::vector<gx::Probe> all;
    all.reserve(static_cast<std::size_t>(n));
    rig.runEach(n, in, [&all](long, const gx::Probe& p) { all.push_back(p); });
    return all;
}

std::function<Frame(long)> impulseAt(long t0, double left, double right)
{
    return [=](long t) { return t == t0 ? Frame{left, right} : Frame{0.0, 0.0}; };
}

// ---------------------------------------------------------------- arrival times

struct ArrivalCase {
    double rate;
    double del1, del2, randfact, delaymod;
    long timeL, timeR;      // delay times worked out from m = 1 - randfact / 2
    long pre;               // pre-delay: first sample of the impulse after it went in
    double first, second;   // the impulse's shares on that sample and the next
};

void PrintTo(const ArrivalCase& c, std::ostream* os)
{
    *os << "rate " << c.rate << " del1 " << c.del1 << " del2 " << c.del2 << " randfact " << c.randfact << " delaymod "
        << c.delaymod;
}

class GenArrival : public ::testing::TestWithParam<ArrivalCase> {};

// An impulse on both inputs passes the pre-delay, is read back "time" samples after it was written,
// scaled by "feedback" 0.5 and comes out of the 15-sample feedback lookahead: in the limited feedback
// it shows pre + time + 15 samples after it went in. On the output it shows pre + time + 120 samples
// after it went in (the output limiters' lookahead), and not one sample earlier.
TEST_P(GenArrival, AnImpulseReturnsAfterThePreDelayAndTheDelayTime)
{
    const ArrivalCase& c = GetParam();
    Rig rig(c.rate);
    wetWires(rig, c.del1, c.del2, c.randfact);
    rig.set(gx::kDelaymod, c.delaymod);
    rig.set(gx::kFeedback, 0.5);
    rig.run(kSettle, silence);

    const long t0 = rig.now();
    const long window = c.pre + std::max(c.timeL, c.timeR) + 125;
    const std::vector<gx::Probe> p = probes(rig, window, impulseAt(t0, 1.0, 1.0));
    ASSERT_NEAR(p.back().timeL, static_cast<double>(c.timeL), 1e-9);
    ASSERT_NEAR(p.back().timeR, static_cast<double>(c.timeR), 1e-9);

    // The j-th pass shows at pre + j (time + 16) - 1 with 0.5^j of the impulse.
    for (int ch = 0; ch < 2; ++ch) {
        const long period = (ch == 0 ? c.timeL : c.timeR) + 16;
        for (long k = 1; k < window; ++k) {
            double expected = 0.0;
            for (long j = 1, at = c.pre + period - 1; at < window; ++j, at += period)
                expected += k == at ? std::pow(0.5, j) * c.first : (k == at + 1 ? std::pow(0.5, j) * c.second : 0.0);
            ASSERT_NEAR(p[static_cast<std::size_t>(k)].fbHist1[ch], expected, 1e-9) << "channel " << ch << " +" << k;
        }
    }

    Rig again(c.rate);
    wetWires(again, c.del1, c.del2, c.randfact);
    again.set(gx::kDelaymod, c.delaymod);
    again.run(kSettle, silence);
    const long t1 = again.now();
    const Outputs out = again.run(window, impulseAt(t1, 1.0, 1.0));
    for (int ch = 0; ch < 2; ++ch) {
        const long at = c.pre + (ch == 0 ? c.timeL : c.timeR) + 120;
        // Settled glides stop up to 500 roundings short of their targets (the last step, 0.001 of
        // the distance, rounds away): the read position may be 2.3e-10 of a sample off, and as much of
        // the impulse may show one sample early.
        for (long k = 1; k < at; ++k)
            ASSERT_LT(std::fabs(out[ch][static_cast<std::size_t>(k)]), 1e-9) << "channel " << ch << " +" << k;
        EXPECT_GT(std::fabs(out[ch][static_cast<std::size_t>(at)]), 1e-3) << "channel " << ch;
    }
}

// 48000 Hz: 5.805 ms = 278.64 samples, 0.36 at +278 and 0.64 at +279; 44100 Hz: 256.0005 samples,
// 0.9995 at +256 and 0.0005 at +257. timeL = del1 + m (del2 - del1); mirror = del2 + m (del1 - del2);
// timeR = timeL + delaymod (mirror - timeL).
INSTANTIATE_TEST_SUITE_P(
    Times, GenArrival,
    ::testing::Values(ArrivalCase{48000, 1000, 1000, 0.0, 0.0, 1000, 1000, 278, 0.36, 0.64},
                      ArrivalCase{44100, 700, 700, 0.0, 0.0, 700, 700, 256, 0.9995, 0.0005},
                      // m = 1: del2
                      ArrivalCase{48000, 1000, 3000, 0.0, 0.0, 3000, 3000, 278, 0.36, 0.64},
                      // m = 0.5: half way
                      ArrivalCase{48000, 1000, 3000, 1.0, 0.0, 2000, 2000, 278, 0.36, 0.64},
                      // m = 0.75: 3000 + 0.75 x (1000 - 3000) = 1500
                      ArrivalCase{48000, 3000, 1000, 0.5, 0.0, 1500, 1500, 278, 0.36, 0.64},
                      // "delaymod" 1, m = 1: left del2, right the mirror del1
                      ArrivalCase{48000, 1000, 3000, 0.0, 1.0, 3000, 1000, 278, 0.36, 0.64},
                      // "delaymod" 0.5, m = 1: right half way between 3000 and 1000
                      ArrivalCase{44100, 1000, 3000, 0.0, 0.5, 3000, 2000, 256, 0.9995, 0.0005}));

// ---------------------------------------------------------------- the sweep

class GenSweep : public ::testing::TestWithParam<double> {};

// "randfact" 0, "scrubfreq" 1 Hz: m is the table cosine at phase n x 89478 (see the modulator tests),
// and the left time sweeps from "del2" (m = 1) to "del1" (m = 0) and back once a second.
TEST_P(GenSweep, TheTimesFollowTheModulatorBetweenTheTwoDelays)
{
    const double delaymod = GetParam();
    Rig rig(48000);
    wetWires(rig, 2000, 6000, 0.0);
    rig.set(gx::kScrubfreq, 1.0);
    rig.set(gx::kDelaymod, delaymod);
    rig.run(kSettle, silence);

    double lo = 1e9, hi = 0.0;
    rig.runEach(48000, silence, [&](long t, const gx::Probe& p) {
        const std::uint32_t phase = static_cast<std::uint32_t>(static_cast<std::uint64_t>(t) * 89478u);
        const double m = (std::cos(6.283185307179586 * phase / 4294967296.0) + 1.0) * 0.5;
        const double timeL = 2000.0 + m * 4000.0;
        const double mirror = 6000.0 - m * 4000.0;
        // 16384-point table with linear interpolation: m within 1e-7, times within 4000 x 1e-7.
        ASSERT_NEAR(p.timeL, timeL, 1e-3) << t;
        ASSERT_NEAR(p.timeR, timeL + delaymod * (mirror - timeL), 1e-3) << t;
        lo = std::min(lo, p.timeL);
        hi = std::max(hi, p.timeL);
    });
    EXPECT_NEAR(lo, 2000.0, 0.01);
    EXPECT_NEAR(hi, 6000.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Delaymod, GenSweep, ::testing::Values(0.0, 1.0, 0.25));

// ---------------------------------------------------------------- echoes

struct EchoCase {
    double feedback, cross, gatefbk, gateatten;
    double loop;  // gain of one pass: feedback x (1 + gatefbk x (gateatten - 1)) with the gate closed
};

void PrintTo(const EchoCase& c, std::ostream* os)
{
    *os << "feedback " << c.feedback << " cross " << c.cross << " gatefbk " << c.gatefbk << " gateatten "
        << c.gateatten;
}

class GenEchoes : public ::testing::TestWithParam<EchoCase> {};

// One pass of the loop takes time + 16 samples (read back "time" after the write, 15 samples of
// lookahead, one of history) and multiplies by the loop gain g and the cross-feed matrix
// [[1 - c, c], [c, 1 - c]]. A left impulse (0.36 on the first sample after the pre-delay) splits into
// the sum (1, 1) / 2, which keeps its level, and the difference (1, -1) / 2, which flips by (1 - 2c)
// per pass: the k-th echo is 0.36 g^k (1 + (1 - 2c)^k) / 2 on the left and 0.36 g^k (1 - (1 - 2c)^k) / 2
// on the right, so "cross" 1 alternates the sides and "cross" 0 keeps the echo on the left.
TEST_P(GenEchoes, TheKthEchoHasTheKthPowerOfTheLoopGain)
{
    const EchoCase& c = GetParam();
    Rig rig(48000);
    wetWires(rig, 1000, 1000, 0.0);
    rig.set(gx::kFeedback, c.feedback);
    rig.set(gx::kCross, c.cross);
    rig.set(gx::kGatefbk, c.gatefbk);
    rig.set(gx::kGateatten, c.gateatten);
    rig.run(kSettle, silence);

    const long t0 = rig.now();
    const std::vector<gx::Probe> p = probes(rig, 278 + 4 * 1016 + 2, impulseAt(t0, 1.0, 0.0));
    EXPECT_NEAR(p.back().fbGain, c.loop, 1e-9);
    for (std::size_t n = 0; n < p.size(); ++n) {
        double l = 0.0, r = 0.0;
        for (int k = 1; k <= 4; ++k) {
            const long at = 278 + k * 1016 - 1;
            const double share = static_cast<long>(n) == at ? 0.36 : (static_cast<long>(n) == at + 1 ? 0.64 : 0.0);
            const double flip = std::pow(1.0 - 2.0 * c.cross, k);
            l += share * std::pow(c.loop, k) * (1.0 + flip) * 0.5;
            r += share * std::pow(c.loop, k) * (1.0 - flip) * 0.5;
        }
        ASSERT_NEAR(p[n].fbHist1[0], l, 1e-9 * std::max(1.0, std::fabs(l))) << "left +" << n;
        ASSERT_NEAR(p[n].fbHist1[1], r, 1e-9 * std::max(1.0, std::fabs(r))) << "right +" << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, GenEchoes,
    ::testing::Values(EchoCase{0.5, 0.0, 0.0, 1.0, 0.5}, EchoCase{0.9, 1.0, 0.0, 1.0, 0.9},
                      EchoCase{0.7, 0.25, 0.0, 1.0, 0.7},
                      // the closed gate on the feedback: 0.8 x 0.25 = 0.2
                      EchoCase{0.8, 0.0, 1.0, 0.25, 0.2},
                      // half of it: 0.8 x (1 + 0.5 x (0.25 - 1)) = 0.8 x 0.625 = 0.5
                      EchoCase{0.8, 1.0, 0.5, 0.25, 0.5},
                      // "gatefbk" 0: the gate leaves the feedback alone
                      EchoCase{0.8, 0.0, 0.0, 0.25, 0.8}));

// ---------------------------------------------------------------- saturator

struct SaturatorCase {
    double inmult, outmult, limit;
};

void PrintTo(const SaturatorCase& c, std::ostream* os)
{
    *os << "inmult " << c.inmult << " outmult " << c.outmult << " limit " << c.limit;
}

class GenSaturator : public ::testing::TestWithParam<SaturatorCase> {};

// One-pole coefficients at f Hz: w = 6.2831853071796 / rate x f, k = (sin w - 1) / cos w, Gc = (k + 1) / 2.
struct OnePole {
    double k, gc;
};
OnePole onePole(double f, double rate)
{
    const double w = 6.2831853071796 / rate * f;
    const double k = (std::sin(w) - 1.0) / std::cos(w);
    return {k, (k + 1.0) * 0.5};
}

// The first sample x that reaches the colour stage, from all-zero filter states, at 44100 Hz and
// "color" 0 (edges 1 Hz and 22050 Hz): each lowpass gives x Gc, each allpass k x, so
// lp = x Gh^2, low = lp Gl^2, mid = klo lp - low, high = klo (khi x - lp), and
// X = low + outmult x sin(arg) + high with arg = inmult x mid, clamped to +-1.570796 when "limit" is 1.
TEST_P(GenSaturator, OneSampleThroughTheColourStage)
{
    const SaturatorCase& c = GetParam();
    Rig rig(44100);
    wetWires(rig, 500, 500, 0.0);
    rig.set(gx::kColor, 0.0);
    rig.set(gx::kInmult, c.inmult);
    rig.set(gx::kOutmult, c.outmult);
    rig.set(gx::kLimit, c.limit);
    rig.run(kSettle, silence);

    const long t0 = rig.now();
    const std::vector<gx::Probe> p = probes(rig, 256 + 500 + 1, impulseAt(t0, 1.0, 0.0));
    const gx::Probe& first = p.back();
    const double x = first.mix1[0];
    ASSERT_NEAR(x, 0.9995, 1e-9);
    // Before it the filters hold no more than rounding leaks of the grain that is faded out.
    for (std::size_t n = 0; n + 1 < p.size(); ++n)
        ASSERT_LT(std::fabs(p[n].colour[0]), 1e-12) << n;

    const OnePole lo = onePole(1.0, 44100), hi = onePole(22050.0, 44100);
    const double lp = x * hi.gc * hi.gc;
    const double low = lp * lo.gc * lo.gc;
    const double mid = lo.k * lp - low;
    const double high = lo.k * (hi.k * x - lp);
    const double d = c.inmult * mid;
    const double arg = c.limit > 0.0 ? std::clamp(d, -1.570796, 1.570796) : d;
    const double expected = low + c.outmult * std::sin(arg) + high;
    EXPECT_NEAR(first.colour[0], expected, 1e-9);
    EXPECT_EQ(first.colour[1], 0.0);
}

// mid is close to -x (the 1 Hz allpass turns the first sample over), so the driven middle band is
// about -sin(inmult x 0.9995) x outmult: -0.9093 for "inmult" 2, -0.4791 x 2 for 0.5, -1 x 3 when
// limited.
INSTANTIATE_TEST_SUITE_P(Drive, GenSaturator,
                         ::testing::Values(SaturatorCase{2.0, 1.0, 0.0}, SaturatorCase{0.5, 2.0, 0.0},
                                           SaturatorCase{2.0, 3.0, 1.0}, SaturatorCase{9.0, 1.0, 0.0}));

// ---------------------------------------------------------------- DC blocker

// dc = wet - wet[n-1] + 0.9997 dc[n-1]: a step jumps straight through, and while the wet signal holds
// still the blocker's output falls by 0.9997 per sample: 0.9997^1000 = e^(1000 ln 0.9997) = 0.7407849.
TEST(GenDcBlocker, AStepDecaysByTheBlockersPolePerSample)
{
    Rig rig(48000);
    wetWires(rig, 100, 100, 0.0);
    rig.run(kSettle, silence);
    const long t0 = rig.now();
    const std::vector<gx::Probe> p = probes(rig, 2000, [t0](long t) { return t >= t0 ? Frame{0.2, 0.1} : Frame{0.0, 0.0}; });

    std::size_t first = 0;
    while (first < p.size() && std::fabs(p[first].wet[0]) < 1e-9)
        ++first;
    ASSERT_EQ(first, 278u + 100u);  // pre-delay, then the delay time
    EXPECT_NEAR(p[first].dc[0], p[first].wet[0], 1e-12);

    const std::size_t held = first + 200;  // the colour filters (10 kHz and Nyquist) have settled
    for (int ch = 0; ch < 2; ++ch) {
        const double level = ch == 0 ? 0.2 : 0.1;
        EXPECT_NEAR(p[held].wet[ch], level, 1e-12);
        for (std::size_t n = held + 1; n < held + 1000; ++n)
            ASSERT_NEAR(p[n].dc[ch], 0.9997 * p[n - 1].dc[ch], 1e-13) << n;
        EXPECT_NEAR(p[held + 1000].dc[ch] / p[held].dc[ch], 0.7407848779433145, 1e-9);
        EXPECT_GT(p[held].dc[ch], 0.9 * level);
    }
}

// ---------------------------------------------------------------- second stage

struct SecondStageCase {
    double feedback;
    double w2;  // 10 x feedback, clamped to [0, 1]
};

void PrintTo(const SecondStageCase& c, std::ostream* os) { *os << "feedback " << c.feedback; }

class GenSecondStageMix : public ::testing::TestWithParam<SecondStageCase> {};

// "stereomode" 0: the right second-stage line carries the left colour result and is read back
// "time" samples later; each side hears its own colour result plus w2 times the crossed line.
// Checked until the second stage's own feedback comes round (time + 16 samples after its first echo).
TEST_P(GenSecondStageMix, TheSecondStageIsHeardInProportionToTheFeedback)
{
    const SecondStageCase& c = GetParam();
    Rig rig(48000);
    wetWires(rig, 500, 500, 0.0);
    rig.set(gx::kFeedback, c.feedback);
    rig.set(gx::kGrainfreq1, 7.0);
    rig.run(kSettle, silence);

    const long t0 = rig.now();
    const std::vector<gx::Probe> p = probes(rig, 278 + 2 * 500 + 16, impulseAt(t0, 1.0, 0.0));
    EXPECT_NEAR(p.back().w2, c.w2, 1e-9);
    double loudest = 0.0;
    for (std::size_t n = 0; n < p.size(); ++n) {
        ASSERT_NEAR(p[n].wet[0], p[n].colour[0] + c.w2 * p[n].mix2[1], 1e-12) << n;
        ASSERT_NEAR(p[n].wet[1], p[n].colour[1] + c.w2 * p[n].mix2[0], 1e-12) << n;
        if (n >= 500) {
            ASSERT_NEAR(p[n].mix2[1], p[n - 500].colour[0], 1e-12) << n;
        }
        loudest = std::max(loudest, std::fabs(p[n].mix2[1]));
    }
    EXPECT_GT(loudest, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Feedback, GenSecondStageMix,
                         ::testing::Values(SecondStageCase{0.05, 0.5}, SecondStageCase{0.02, 0.2},
                                           SecondStageCase{0.5, 1.0}));

// ---------------------------------------------------------------- panner

// "stereomode" 1, "feedback" 0 (no second stage), input on the left only: of the four panned signals
// only SA = XL is there, so wetL = pA x XL and wetR = (1 - pA) x XL.
TEST(GenPanner, PositionASendsTheLeftResultToTheLeftSide)
{
    Rig rig(48000);
    wetWires(rig, 300, 300, 0.0);
    rig.set(gx::kStereomode, 1.0);
    rig.set(gx::kPanfreq, 20.0);
    rig.run(kSettle, silence);
    gx::noise.seed(11);

    double lo = 1.0, hi = 0.0, loudest = 0.0;
    rig.runEach(12000, [](long t) { return Frame{0.4 * std::sin(0.02 * static_cast<double>(t)), 0.0}; },
                [&](long t, const gx::Probe& p) {
                    const double xl = p.colour[0];
                    ASSERT_EQ(p.colour[1], 0.0) << t;
                    ASSERT_NEAR(p.wet[0], p.panA * xl, 1e-12) << t;
                    ASSERT_NEAR(p.wet[1], (1.0 - p.panA) * xl, 1e-12) << t;
                    lo = std::min(lo, p.panA);
                    hi = std::max(hi, p.panA);
                    loudest = std::max(loudest, std::fabs(xl));
                });
    // The check has teeth: the position moved well off the centre while the signal was there.
    EXPECT_LT(lo, 0.4);
    EXPECT_GT(hi, 0.6);
    EXPECT_GT(loudest, 0.1);
}

} // namespace
