// Long runs of the graph against its literal form (the Rig compares every output of every block):
// 30 seconds with every stage busy and feedback 0.8 or 2.0, a gate that keeps meeting its threshold,
// and limiters held right at the point where they start to act.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>

#include "engine/gen_exported.h"
#include "gen_rig.h"

using namespace gen_test;

namespace {

// Every stage working: high-pass 80 Hz and low-pass 9 kHz as the parameter bridge sends them
// (converted form), cross-feed, both grain stages, driven colour, random panning, ducking, limiting.
void busy(Rig& rig, double feedback)
{
    const double pi = 3.1415927410125732, r2 = 1.4142135623730951, rate = rig.rate();
    const double K = std::tan(80.0 * pi / rate);
    const double Dh = 1.0 + r2 * K + K * K;
    const double L = 1.0 / std::tan(9000.0 * pi / rate);
    const double El = 1.0 + r2 * L + L * L;
    rig.set(gx::kA0, 1.0 / Dh);
    rig.set(gx::kA1, -2.0 / Dh);
    rig.set(gx::kA2, 1.0 / Dh);
    rig.set(gx::kB1, 2.0 * (K * K - 1.0) / Dh);
    rig.set(gx::kB2, (1.0 - r2 * K + K * K) / Dh);
    rig.set(gx::kC0, 1.0 / El);
    rig.set(gx::kC1, 2.0 / El);
    rig.set(gx::kC2, 1.0 / El);
    rig.set(gx::kD1, 2.0 * (1.0 - L * L) / El);
    rig.set(gx::kD2, (1.0 - r2 * L + L * L) / El);
    rig.set(gx::kCeiling, -24.0);
    rig.set(gx::kColor, 0.3);
    rig.set(gx::kCross, 0.6);
    rig.set(gx::kDel1, 0.25 * rate);
    rig.set(gx::kDel2, 0.4 * rate);
    rig.set(gx::kDelaymod, 0.5);
    rig.set(gx::kDrywet, 0.6);
    rig.set(gx::kExplin, 1.0);
    rig.set(gx::kFbkdamp, 1.0e6);
    rig.set(gx::kFeedback, feedback);
    rig.set(gx::kFreq, 1200.0);
    rig.set(gx::kGateatten, 0.3);
    rig.set(gx::kGlide, 0.3);
    rig.set(gx::kGrainfreq, 8.0);
    rig.set(gx::kGrainfreq1, 12.0);
    rig.set(gx::kIngain, 3.0);
    rig.set(gx::kInmult, 12.0);
    rig.set(gx::kLimit, 0.5);
    rig.set(gx::kOutgain, 0.9);
    rig.set(gx::kOutmult, 1.5);
    rig.set(gx::kPanfreq, 3.0);
    rig.set(gx::kPrefilter, 0.7);
    rig.set(gx::kRandfact, 0.5);
    rig.set(gx::kRelease, 4410.0);
    rig.set(gx::kScrubfreq, 0.7);
    rig.set(gx::kStereomode, 1.0);
    rig.set(gx::kThresh, 0.2);
}

std::function<Frame(long)> noiseInput(double amplitude, std::uint64_t seed)
{
    auto x = std::make_shared<std::uint64_t>(seed);
    return [x, amplitude](long) {
        auto next = [&x] {
            *x ^= *x << 13;
            *x ^= *x >> 7;
            *x ^= *x << 17;
            return static_cast<double>(*x >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0;
        };
        const double l = next();
        return Frame{amplitude * l, amplitude * next()};
    };
}

void report(const char* what, const Rig& rig)
{
    std::cout << what << ": worst deviation " << rig.worstDeviation() << " of the tolerance, worst relative difference "
              << rig.worstRelative() << "\n";
    EXPECT_LE(rig.worstDeviation(), 1.0);
}

class GenToleranceFeedback : public ::testing::TestWithParam<double> {};

TEST_P(GenToleranceFeedback, ThirtySecondsOfEveryStageStayWithinTheTolerance)
{
    Rig rig(48000);
    busy(rig, GetParam());
    gx::noise.seed(77);
    rig.run(30 * 48000, noiseInput(0.8, 0x1234567887654321ull));
    report(GetParam() > 1.0 ? "feedback 2.0" : "feedback 0.8", rig);
}

INSTANTIATE_TEST_SUITE_P(Feedback, GenToleranceFeedback, ::testing::Values(0.8, 2.0));

// "thresh" 0.5 and an input whose envelope sits on the threshold and then on half of it, with
// small noise on top: the gate opens and closes again and again.
TEST(GenTolerance, AGateHeldAtItsThreshold)
{
    Rig rig(48000);
    busy(rig, 0.8);
    rig.set(gx::kThresh, 0.5);
    rig.set(gx::kRelease, 300.0);
    rig.set(gx::kDuckgate, 1.0);
    rig.set(gx::kGatefbk, 1.0);
    rig.set(gx::kExplin, 0.0);
    gx::noise.seed(78);
    auto jitter = noiseInput(1e-3, 99);
    rig.run(10 * 48000, [jitter](long t) {
        const double level = (t / 2400) % 2 == 0 ? 0.5 : 0.25;
        const Frame j = jitter(t);
        return Frame{level + j.first, level + j.second};
    });
    report("gate at its threshold", rig);
}

// A DC level with feedback 2 holds both feedback limiters at -0.5 dBFS, and a 50 Hz square wave of
// 10^(-6/20) = 0.5011872336 holds the low-band limiter at its -6 dBFS knee: the reductions hover at 0.
TEST(GenTolerance, LimitersAtTheirCrossover)
{
    Rig rig(48000);
    rig.straight();
    rig.set(gx::kDel1, 100);
    rig.set(gx::kDel2, 100);
    rig.set(gx::kColor, 1.0);
    rig.set(gx::kFeedback, 2.0);
    rig.set(gx::kDrywet, 1.0);
    rig.set(gx::kCeiling, -6.0);
    rig.run(5 * 48000, [](long) { return Frame{0.5, 0.5}; });

    Rig band(48000);
    band.straight();
    band.set(gx::kColor, 1.0);
    band.set(gx::kDrywet, 1.0);
    band.set(gx::kFreq, 1000.0);
    band.set(gx::kCeiling, -6.0);
    band.run(5 * 48000, [](long t) {
        const double v = ((t / 480) % 2 == 0 ? 1.0 : -1.0) * 0.5011872336272722;
        return Frame{v, v};
    });
    report("feedback limiters at -0.5 dBFS", rig);
    report("band limiters at their knee", band);
}

} // namespace
