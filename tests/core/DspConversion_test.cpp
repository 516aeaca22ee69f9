#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "core/DspConversion.h"

using namespace dsp_conversion;

namespace
{
// Largest pole radius of 1 + b1 z^-1 + b2 z^-2.
double maxPoleRadius(double b1, double b2)
{
    const std::complex<double> disc = std::sqrt(std::complex<double>(b1 * b1 - 4.0 * b2, 0.0));
    const auto p1 = (-b1 + disc) * 0.5;
    const auto p2 = (-b1 - disc) * 0.5;
    return std::max(std::abs(p1), std::abs(p2));
}
} // namespace

//============================================================================== filters
// Coefficients worked out with pi_f = 3.1415927410125732:
//   K = tan(fh pi_f / sr), D = 1 + sqrt2 K + K^2, a0 = 1/D, a1 = -2 a0, b1 = 2 (K^2 - 1)/D, b2 = (1 - sqrt2 K + K^2)/D
//   L = 1/tan(fl pi_f / sr), E = 1 + sqrt2 L + L^2, c0 = 1/E, c1 = 2/E, d1 = 2 (1 - L^2)/E, d2 = (1 - sqrt2 L + L^2)/E
struct FilterCase
{
    const char* name;
    double hp, lp, sr;
    FilterCoefficients expected;
};

class FilterTable : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(FilterTable, CoefficientsMatchHandValues)
{
    const auto& p = GetParam();
    const auto c = filterCoefficients(p.hp, p.lp, p.sr);
    const auto& e = p.expected;
    const double tol = 1e-8;
    EXPECT_NEAR(c.a0, e.a0, tol);
    EXPECT_NEAR(c.a1, e.a1, tol);
    EXPECT_NEAR(c.a2, e.a2, tol);
    EXPECT_NEAR(c.b1, e.b1, tol);
    EXPECT_NEAR(c.b2, e.b2, tol);
    EXPECT_NEAR(c.c0, e.c0, tol);
    EXPECT_NEAR(c.c1, e.c1, tol);
    EXPECT_NEAR(c.c2, e.c2, tol);
    EXPECT_NEAR(c.d1, e.d1, tol);
    EXPECT_NEAR(c.d2, e.d2, tol);
}

INSTANTIATE_TEST_SUITE_P(
    DspConversion, FilterTable,
    ::testing::Values(
        // defaults at 48000: K = tan(10 pi_f/48000) = 6.544985812e-4; L = 1/tan(22000 pi_f/48000) = tan(7.5 deg) = 0.1316524568
        FilterCase { "defaults48k", 10, 22000, 48000,
                     { 0.999074828, -1.99814966, 0.999074828, -1.9981488, 0.998150511,
                       0.830898068, 1.66179614, 0.830898068, 1.63299327, 0.690599001 } },
        // defaults at 44100: fl = min(0.49 x 44100 = 21609, 22000) = 21609; K = 7.123794269e-4, L = 0.03142622316
        FilterCase { "defaults44k", 10, 22000, 44100,
                     { 0.998993051, -1.9979861, 0.998993051, -1.99798509, 0.997987116,
                       0.956543284, 1.91308657, 0.956543284, 1.91119719, 0.914975946 } },
        // crossed corners: HP 5000 / LP 1000 computes the high-pass at 1000 and the low-pass at 5000
        // K = tan(1000 pi_f/48000) = 0.06554346464, L = 1/tan(5000 pi_f/48000) = 2.945904916
        FilterCase { "crossed48k", 5000, 1000, 48000,
                     { 0.911586666, -1.82317333, 0.911586666, -1.81534108, 0.831005585,
                       0.0722308787, 0.144461757, 0.0722308787, -1.10922877, 0.398152284 } },
        // K = tan(1000 pi_f/44100) = 0.07135868286, L = 1/tan(5000 pi_f/44100) = 2.687746718
        FilterCase { "crossed44k", 5000, 1000, 44100,
                     { 0.904152201, -1.8083044, 0.904152201, -1.7990964, 0.817512399,
                       0.0831598738, 0.166319748, 0.0831598738, -1.03517118, 0.36781068 } },
        // 32000 Hz, both corners 20000: both limited to 0.49 x 32000 = 15680 Hz
        // K = tan(0.49 pi_f) = 31.82055937; the low-pass L = 1/K, so b1/b2 equal d1/d2
        FilterCase { "bothAt20k32k", 20000, 20000, 32000,
                     { 0.000944689323, -0.00188937865, 0.000944689323, 1.91119719, 0.914975946,
                       0.956543284, 1.91308657, 0.956543284, 1.91119719, 0.914975946 } }),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(DspConversion, CrossedCornersEqualTheSortedOnes)
{
    const auto crossed = filterCoefficients(5000, 1000, 48000);
    const auto sorted = filterCoefficients(1000, 5000, 48000);
    EXPECT_EQ(crossed.a0, sorted.a0);
    EXPECT_EQ(crossed.b2, sorted.b2);
    EXPECT_EQ(crossed.c0, sorted.c0);
    EXPECT_EQ(crossed.d2, sorted.d2);
}

// With the corner at 0.5 x sr, tan(pi_f / 2) = -2.29e7 (pi_f is above pi) and b2 = 1.00000012: unstable.
// The corner is held at 0.49 x sr, so every pole stays inside the unit circle.
TEST(DspConversion, HighPassPolesStayInsideUnitCircleNearNyquist)
{
    const auto c = filterCoefficients(20000, 20000, 32000);
    // complex poles of radius sqrt(b2) = sqrt(0.914975946) = 0.95654375
    EXPECT_NEAR(maxPoleRadius(c.b1, c.b2), 0.95654375, 1e-7);
    EXPECT_LT(maxPoleRadius(c.d1, c.d2), 1.0);

    for (double sr : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0 })
        for (double hp : { 1000.0, 0.45 * sr, 0.5 * sr, 22000.0 })
        {
            const auto k = filterCoefficients(hp, 22000.0, sr);
            EXPECT_LT(maxPoleRadius(k.b1, k.b2), 1.0) << "sr " << sr << " hp " << hp;
            EXPECT_LT(maxPoleRadius(k.d1, k.d2), 1.0) << "sr " << sr << " hp " << hp;
        }
}

TEST(DspConversion, LowPassCornerHasFloorOfFiveHertz)
{
    // both corners at 1 Hz: fl = max(5, 1) = 5 -> equal to a low-pass asked for at 5 Hz
    const auto low = filterCoefficients(1.0, 1.0, 48000);
    const auto five = filterCoefficients(1.0, 5.0, 48000);
    EXPECT_EQ(low.c0, five.c0);
    EXPECT_EQ(low.d1, five.d1);
}

//============================================================================== overdrive
TEST(DspConversion, OverdriveEnds)
{
    struct Case
    {
        double amount, inmult, outmult;
    };
    const Case cases[] = {
        // 1: ((0) + 1) x 0.01 x pi_f = 0.031415927; outmult = 1/sin(0.031415927) = 31.8362243
        { 1.0, 0.031415927410125732, 31.836224323 },
        // 100: (99/99 x 999 + 1) x 0.01 x pi_f = 10 pi_f = 31.41592741; sin limited at 1.570796 -> 1/sin = 1 + 5e-14
        { 100.0, 31.415927410125732, 1.0000000000000535 },
        // 50.5: (49.5/99 x 999 + 1) = 500.5 -> 5.005 pi_f = 15.72367167; limited too
        { 50.5, 15.72367166876793, 1.0000000000000535 },
    };
    for (const auto& c : cases)
    {
        const auto v = overdrive(c.amount);
        EXPECT_NEAR(v.inmult, c.inmult, 1e-9) << c.amount;
        EXPECT_NEAR(v.outmult, c.outmult, 1e-8) << c.amount;
    }
}

//============================================================================== gains
TEST(DspConversion, DecibelGains)
{
    EXPECT_NEAR(decibelsToGain(0.0), 1.0, 1e-15);
    EXPECT_NEAR(decibelsToGain(-6.0), 0.5011872336272722, 1e-15);   // 10^-0.3
    EXPECT_NEAR(decibelsToGain(36.0), 63.09573444801933, 1e-12);    // 10^1.8
    EXPECT_NEAR(decibelsToGain(-72.0), 2.5118864315095795e-4, 1e-18); // 10^-3.6
    // the output gain passes through single precision: 10^-0.3 rounded to float
    EXPECT_EQ(outputGainFromDecibels(-6.0), static_cast<double>(0.5011872336272722f));
    EXPECT_EQ(outputGainFromDecibels(0.0), 1.0);
}

//============================================================================== delay: sync
// A quarter note at 120 BPM is 500 ms; the delay is 500 / entry.
TEST(DspConversion, SyncAtFiveWithEachTable)
{
    struct Case
    {
        int f;
        int index;
        double ms;
    };
    const Case cases[] = {
        { 0, 2, 62.5 },              // 5 x 8/20 = 2 -> entry 8
        { 1, 4, 500.0 / 6.0 },       // 5 x 14/20 = 3.5 -> away from zero -> 4, entry 6 -> 83.33
        { 2, 4, 93.75000585937538 }, // index 4, entry 5.333333 -> 500/5.333333
        { 3, 5, 500.0 / 6.0 },       // 5 x 20/20 = 5, entry 6
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(syncTableIndex(5.0, c.f), c.index) << "f " << c.f;
        const auto t = syncDelayTimes(5.0, c.f, 0.0, 120.0);
        EXPECT_NEAR(t.d1, c.ms, 1e-9) << "f " << c.f;
        EXPECT_NEAR(t.d2, c.ms, 1e-9) << "f " << c.f;
        // "Var" 20 spreads the two times to 1.2 and 0.8 of the length
        const auto s = syncDelayTimes(5.0, c.f, 20.0, 120.0);
        EXPECT_NEAR(s.d1, 1.2 * c.ms, 1e-9) << "f " << c.f;
        EXPECT_NEAR(s.d2, 0.8 * c.ms, 1e-9) << "f " << c.f;
    }
}

TEST(DspConversion, SyncReachesEveryTableEntry)
{
    // The divisors as they are stored (six decimals where the fraction is not exact).
    const std::vector<std::vector<double>> entries {
        { 32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125 },
        { 32, 16, 12, 8, 6, 4, 3, 2, 1.5, 1, 0.75, 0.5, 0.375, 0.25, 0.125 },
        { 32, 16, 10.666667, 8, 5.333333, 4, 2.666667, 2, 1.333333, 1, 0.666667, 0.5, 0.333333, 0.25, 0.125 },
        { 32, 16, 12, 10.666667, 8, 6, 5.333333, 4, 3, 2.666667, 2, 1.5, 1.333333, 1, 0.75, 0.666667, 0.5, 0.375,
          0.333333, 0.25, 0.125 },
    };
    // "Delay" spans 0..20 over the table: step 20/8 for f = 0, 20/14 for f = 1 and 2, 1 for f = 3.
    const double step[] = { 20.0 / 8.0, 20.0 / 14.0, 20.0 / 14.0, 1.0 };
    for (int f = 0; f < 4; ++f)
        for (size_t i = 0; i < entries[(size_t) f].size(); ++i)
        {
            const double x = step[f] * (double) i;
            EXPECT_EQ(syncTableIndex(x, f), (int) i) << "f " << f << " i " << i;
            EXPECT_NEAR(syncDelayTimes(x, f, 0.0, 120.0).d1, 500.0 / entries[(size_t) f][i], 1e-9)
                << "f " << f << " i " << i;
        }
}

TEST(DspConversion, SyncIndexRounding)
{
    struct Case
    {
        double x;
        int f;
        int index;
    };
    const Case cases[] = {
        { 1.25, 0, 1 },     // 1.25 x 8/20 = 0.5 exactly -> away from zero
        { 1.2499, 0, 0 },   // 0.49996 -> 0
        { 18.75, 0, 8 },    // 7.5 -> 8 (last entry)
        { 15.0, 1, 11 },    // 15 x 14/20 = 10.5 -> 11
        { 15.0, 2, 11 },
        { 14.99, 2, 10 },   // 10.493 -> 10
        { 5.999, 3, 5 },    // truncated, not rounded
        { 20.0, 3, 20 },
        { 20.0, 0, 8 },
        { 20.0, 1, 14 },
        { 0.0, 2, 0 },
        { 25.0, 3, 20 },    // beyond the range stays at the last entry
        { -3.0, 1, 0 },
        { std::nan(""), 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(syncTableIndex(c.x, c.f), c.index) << "x " << c.x << " f " << c.f;
}

TEST(DspConversion, SyncTempoZeroCountsAsOneBeatPerMinute)
{
    // x = 13 with f = 3 -> entry 1; a quarter note at "1 BPM" is 60000 ms
    EXPECT_NEAR(syncDelayTimes(13.0, 3, 0.0, 0.0).d1, 60000.0, 1e-9);
    EXPECT_NEAR(syncDelayTimes(13.0, 3, 0.0, 90.0).d1, 60000.0 / 90.0, 1e-9);
    EXPECT_NEAR(syncDelayTimes(13.0, 3, 0.0, 120.3).d1, 60000.0 / 120.3, 1e-9);
}

//============================================================================== delay: free and pitch
TEST(DspConversion, FreeTimesAndPercentage)
{
    // Percentage on: 1000 -+ 20 % -> 800 / 1200 whatever "Del2" holds
    auto t = freeDelayTimes(1000.0, 3000.0, 20.0, true);
    EXPECT_NEAR(t.d1, 800.0, 1e-9);
    EXPECT_NEAR(t.d2, 1200.0, 1e-9);
    // off: the two times as set
    t = freeDelayTimes(1000.0, 3000.0, 20.0, false);
    EXPECT_EQ(t.d1, 1000.0);
    EXPECT_EQ(t.d2, 3000.0);
    EXPECT_NEAR(msToSamples(800.0, 48000.0), 38400.0, 1e-9);
}

TEST(DspConversion, PitchModeAt48k)
{
    struct Case
    {
        double pitch;
        float transpose;
        double varPitch;
        double d1, d2;
    };
    // F = 440 exp((n - 69) 0.057762265); base = 1000/F - 16000/48000
    const Case cases[] = {
        // n 69: F 440, base = 2.2727273 - 0.3333333 = 1.9393939
        { 69.0, 0.0f, 0.0, 1.9393939393939397, 1.9393939393939397 },
        // "VarPitch" 50: 1.5 and 0.5 of the base
        { 69.0, 0.0f, 50.0, 2.9090909090909096, 0.9696969696969698 },
        // 57 + transpose 12 = 69
        { 57.0, 12.0f, 50.0, 2.9090909090909096, 0.9696969696969698 },
        // 60.5 rounds to even 60: F 261.6255654, base 3.8222564 - 0.3333333 = 3.4889231
        { 60.5, 0.0f, 0.0, 3.488923098032905, 3.488923098032905 },
        // 61.5 rounds to even 62: F 293.6647680, base 3.4052433 - 0.3333333 = 3.0719100
        { 61.5, 0.0f, 0.0, 3.0719100220923083, 3.0719100220923083 },
    };
    for (const auto& c : cases)
    {
        const auto t = pitchDelayTimes(c.pitch, c.transpose, c.varPitch, 48000.0);
        EXPECT_NEAR(t.d1, c.d1, 1e-9) << c.pitch;
        EXPECT_NEAR(t.d2, c.d2, 1e-9) << c.pitch;
    }
}

TEST(DspConversion, PanFrequencyEnds)
{
    EXPECT_NEAR(panFrequency(0.01), 0.5, 1e-12);
    EXPECT_NEAR(panFrequency(100.0), 20.0, 1e-12);
    EXPECT_NEAR(panFrequency(2.5), 0.9855985598559857, 1e-12); // 2.49/99.99 x 19.5 + 0.5
}

//============================================================================== grain, feedback, band width, release
TEST(DspConversion, SecondGrainFrequencyRange)
{
    const double g = 8.0; // "GainFreq" 16 x 0.5
    EXPECT_EQ(secondGrainFrequency(g, 0.0), 4.0);  // 0.5 g
    EXPECT_EQ(secondGrainFrequency(g, 0.5), 8.0);  // g
    EXPECT_LT(secondGrainFrequency(g, 0.9999999), 12.0);
    EXPECT_GT(secondGrainFrequency(g, 0.9999999), 11.999);
}

TEST(DspConversion, FeedbackDampingEnds)
{
    EXPECT_EQ(feedbackDamping(0.0), 0.0);
    EXPECT_EQ(feedbackDamping(-0.5), 0.0);
    EXPECT_NEAR(feedbackDamping(0.5), 1.0e6, 1.0);  // 10^(8 - 2)
    EXPECT_NEAR(feedbackDamping(0.75), 1.0e5, 0.1); // 10^(8 - 3)
    EXPECT_NEAR(feedbackDamping(1.0), 1.0e4, 0.01); // 10^(8 - 4)
}

TEST(DspConversion, BandWidthEndsAndMiddles)
{
    struct Case
    {
        double b, freq, ceiling;
    };
    const Case cases[] = {
        { 0.0, 10.0, -78.0 },     // x 0: 10 Hz, -72 - 6
        { 0.375, 505.0, -45.0 },  // x 0.5: 10 + 495, -72 + 33 - 6
        { 0.75, 1000.0, -12.0 },  // x 1 (lower branch): 10 + 990, -6 - 6
        { 0.875, 2500.0, -9.0 },  // upper branch x 0.5: 1000 + 1500, -6 + 3 - 6
        { 1.0, 4000.0, -6.0 },    // x 1: 1000 + 3000, 0 - 6
    };
    for (const auto& c : cases)
    {
        const auto v = bandWidth(c.b);
        EXPECT_NEAR(v.freq, c.freq, 1e-9) << c.b;
        EXPECT_NEAR(v.ceiling, c.ceiling, 1e-9) << c.b;
    }
}

TEST(DspConversion, ReleaseUsesFixedRate)
{
    EXPECT_NEAR(releaseSamples(100.0, 0.0), 4410.0, 1e-9); // 100 ms at 44100
    // exponential law: 4410 / 4.6f (4.599999904632568) = 958.69567
    EXPECT_NEAR(releaseSamples(100.0, 1.0), 958.6956720496399, 1e-9);
    EXPECT_NEAR(releaseSamples(1.0, 0.0), 44.1, 1e-12);
    EXPECT_NEAR(releaseSamples(3000.0, 0.0), 132300.0, 1e-8);
}
