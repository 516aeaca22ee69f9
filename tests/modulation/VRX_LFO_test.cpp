#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "modulation/VRX_LFO.h"

namespace
{
constexpr int otherKind = 7;   // no table: the output is the phase itself

const char* defaultPoints = "0,0.5;128,1;256,0.5;384,0;511,0.5;";
const char* defaultHandles = "64,0.85;192,0.85;320,0.15;448,0.15;";

// A source whose random generator is seeded, and a second generator with the same seed that
// tells the test which values the source will draw next.
struct SeededSource
{
    explicit SeededSource (int kind, double freq = 1.0, juce::int64 seed = 1234)
        : lfo ("1", true, freq, kind), expected (seed)
    {
        lfo.random.setSeed (seed);
    }

    float next() { return expected.nextFloat(); }

    VRX_LFO lfo;
    juce::Random expected;
};

void tick (VRX_LFO& lfo, int count = 1, double beatsPerTick = 0.0, double position = 0.0, bool playing = false)
{
    for (int i = 0; i < count; ++i)
        lfo.advance (beatsPerTick, position, playing);
}
} // namespace

//==============================================================================
TEST (ModulationSourceTables, RelativeTempoRescaleAndChaosKinds)
{
    // Cycle lengths in beats: "1/128" = 4/128, "1/1D" = 5.333333 (not 6), "32/1" = 128.
    EXPECT_DOUBLE_EQ (relativeTempoRescale[0], 0.03125);
    EXPECT_DOUBLE_EQ (relativeTempoRescale[2], 0.083333);
    EXPECT_DOUBLE_EQ (relativeTempoRescale[16], 2.0);
    EXPECT_DOUBLE_EQ (relativeTempoRescale[17], 2.666667);
    EXPECT_DOUBLE_EQ (relativeTempoRescale[20], 5.333333);
    EXPECT_DOUBLE_EQ (relativeTempoRescale[31], 128.0);
    EXPECT_EQ (chaosModeKinds[0], 2);
    EXPECT_EQ (chaosModeKinds[1], 4);
    EXPECT_EQ (chaosModeKinds[2], 3);

    // A modulated choice index is truncated and kept inside the table.
    EXPECT_DOUBLE_EQ (rateBeatsForChoice (19.875), 4.0);
    EXPECT_DOUBLE_EQ (rateBeatsForChoice (-3.0), 0.03125);
    EXPECT_DOUBLE_EQ (rateBeatsForChoice (40.0), 128.0);
    EXPECT_DOUBLE_EQ (rateBeatsForChoice (std::nan ("")), 0.03125);
}

TEST (ModulationSource, ValuesAtCreation)
{
    VRX_LFO lfo ("3", true, 2.5, 0);
    EXPECT_EQ (lfo.sourceName, "3");
    EXPECT_TRUE (lfo.isOn);
    EXPECT_DOUBLE_EQ (lfo.freqHz, 2.5);
    EXPECT_EQ (lfo.numSteps, 0);
    EXPECT_DOUBLE_EQ (lfo.outputValue, 0.5);
    EXPECT_DOUBLE_EQ (lfo.rateBeats, 1.0);
    EXPECT_FLOAT_EQ (lfo.holdTable[100], 0.5f);
    EXPECT_FLOAT_EQ (lfo.drawnTable[100], 0.0f);
    EXPECT_FLOAT_EQ (lfo.stepTable[10], 0.0f);

    // Two draws of four: every history entry holds a drawn value in [0, 1).
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_GE (lfo.randomHistory[i], 0.0);
        EXPECT_LT (lfo.randomHistory[i], 1.0);
    }
}

//==============================================================================
TEST (ModulationSource, FreeSourceWrapsOnTheTickAfterReachingOne)
{
    VRX_LFO lfo ("1", true, 1.0, otherKind);

    // 300 steps of 1/300 sum to 0.99999999999999611 in doubles, not above 1: no wrap yet.
    tick (lfo, 300);
    EXPECT_NEAR (lfo.phase, 1.0, 1.0e-12);
    EXPECT_LE (lfo.phase, 1.0);
    EXPECT_NEAR (lfo.outputValue, 1.0, 1.0e-6);

    // The 301st tick goes above 1 and subtracts 1 once: 301/300 - 1 = 1/300.
    tick (lfo);
    EXPECT_NEAR (lfo.phase, 1.0 / 300.0, 1.0e-12);
}

TEST (ModulationSource, FreeHoldSourceOutputsFourQuartersAndRedrawsAtTheWrap)
{
    SeededSource s (2);
    s.lfo.generateRandomNumbers();
    const float r[4] = { s.next(), s.next(), s.next(), s.next() };
    s.lfo.phase = 0.0;

    // Tick k has phase k/300 and reads entry trunc(k/300 * 512): quarter q covers entries 128q..128q+127.
    const struct { int tick; int quarter; } cases[] = {
        { 10, 0 },   // 0.0333 -> entry 17
        { 100, 1 },  // 0.3333 -> entry 170
        { 190, 2 },  // 0.6333 -> entry 324
        { 260, 3 },  // 0.8667 -> entry 443
    };

    int done = 0;
    for (const auto& c : cases)
    {
        tick (s.lfo, c.tick - done);
        done = c.tick;
        EXPECT_FLOAT_EQ ((float) s.lfo.outputValue, r[c.quarter]) << "tick " << c.tick;
    }

    s.lfo.tablesChanged = false;
    tick (s.lfo, 301 - done);   // the wrap: four new values, the first one at entry 1
    const float fresh[4] = { s.next(), s.next(), s.next(), s.next() };
    EXPECT_TRUE (s.lfo.tablesChanged);
    EXPECT_FLOAT_EQ ((float) s.lfo.outputValue, fresh[0]);
    EXPECT_FLOAT_EQ (s.lfo.holdTable[511], fresh[3]);
    EXPECT_DOUBLE_EQ (s.lfo.randomHistory[4], (double) r[3]);   // the value before the new four
}

TEST (ModulationSource, LinearKindRampsFromThePreviousEnd)
{
    SeededSource s (4);
    const float previous = (float) s.lfo.randomHistory[3];
    s.lfo.generateRandomNumbers();
    const float r1 = s.next(), r2 = s.next();

    EXPECT_FLOAT_EQ (s.lfo.linearTable[0], previous);
    EXPECT_FLOAT_EQ (s.lfo.linearTable[64], previous + 64.0f * (r1 - previous) / 128.0f);   // half way
    EXPECT_FLOAT_EQ (s.lfo.linearTable[128], r1);
    EXPECT_FLOAT_EQ (s.lfo.linearTable[256], r2);
}

TEST (ModulationSource, SmoothCurvePassesThroughItsPointsWhenInRange)
{
    // Catmull-Rom at t = 0 gives P1: entries 0, 128, 256, 384 are h[2], h[3], r1, r2.
    SeededSource s (3, 1.0, 99);
    s.lfo.randomHistory[1] = 0.4;
    s.lfo.randomHistory[2] = 0.5;
    s.lfo.randomHistory[3] = 0.6;
    s.lfo.generateRandomNumbers();
    const float r1 = s.next(), r2 = s.next();

    float hi = 0.0f, lo = 1.0f;
    for (int i = 0; i < 512; ++i)
    {
        hi = std::max (hi, s.lfo.curveTable[i].load());
        lo = std::min (lo, s.lfo.curveTable[i].load());
    }
    ASSERT_LE (hi, 1.0f) << "this seed must stay within 0..1";
    ASSERT_GE (lo, 0.0f);

    EXPECT_FLOAT_EQ (s.lfo.curveTable[0], 0.5f);
    EXPECT_FLOAT_EQ (s.lfo.curveTable[128], 0.6f);
    EXPECT_FLOAT_EQ (s.lfo.curveTable[256], r1);
    EXPECT_FLOAT_EQ (s.lfo.curveTable[384], r2);
}

TEST (ModulationSource, SmoothCurveAboveOneIsRescaledToOne)
{
    // History (0, 1, 1): segment 0 is 0.5 r1 t^3 - (0.5 + 0.5 r1) t^2 + 0.5 t + 1, which at t = 0.25
    // is 1.09375 - 0.0234375 r1 > 1.07 for any r1 in [0, 1): the whole table is divided by its maximum.
    SeededSource s (3);
    s.lfo.randomHistory[1] = 0.0;
    s.lfo.randomHistory[2] = 1.0;
    s.lfo.randomHistory[3] = 1.0;
    s.lfo.generateRandomNumbers();

    float hi = 0.0f, lo = 1.0f;
    for (int i = 0; i < 512; ++i)
    {
        hi = std::max (hi, s.lfo.curveTable[i].load());
        lo = std::min (lo, s.lfo.curveTable[i].load());
    }
    EXPECT_FLOAT_EQ (hi, 1.0f);
    EXPECT_GE (lo, 0.0f);
    // Entries 0 and 128 were both 1 before the rescale: both now read 1 / max, below 1.
    EXPECT_LT (s.lfo.curveTable[0], 0.95f);
    EXPECT_FLOAT_EQ (s.lfo.curveTable[0], s.lfo.curveTable[128]);
}

// Catmull-Rom through the last three values and four fresh ones overshoots now and then: a value next to
// a much lower and a much higher one, near 0 or 1, swings past it. Over 2000 redraws every stored entry
// stays within 0..1. The test works each table out itself from the values drawn, so it knows which ones
// left 0..1 (above 1 and below 0 must both occur) and that exactly those were rescaled.
TEST (ModulationSource, SmoothCurveStaysWithinZeroToOneOverManyRedraws)
{
    SeededSource s (3, 1.0, 20250101);
    int leftAbove = 0, leftBelow = 0, entriesOutside = 0, entriesWrong = 0;

    for (int draw = 0; draw < 2000; ++draw)
    {
        float p[7] = { (float) s.lfo.randomHistory[1].load(), (float) s.lfo.randomHistory[2].load(),
                       (float) s.lfo.randomHistory[3].load() };
        s.lfo.generateRandomNumbers();
        for (int i = 0; i < 4; ++i)
            p[3 + i] = (float) s.lfo.randomHistory[i].load();   // the four values drawn just now

        float raw[512];
        for (int seg = 0; seg < 4; ++seg)
        {
            const float p0 = p[seg], p1 = p[seg + 1], p2 = p[seg + 2], p3 = p[seg + 3];
            for (int i = 0; i < 128; ++i)
            {
                const float t = (float) i / 128.0f;
                raw[128 * seg + i] = ((  (1.5f * (p1 - p2) + 0.5f * (p3 - p0)) * t
                                       + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)) * t
                                      + 0.5f * (p2 - p0)) * t + p1;
            }
        }
        const float hi = std::max (0.0f, *std::max_element (raw, raw + 512));
        const float lo = std::min (0.0f, *std::min_element (raw, raw + 512));
        const bool rescaled = hi > 1.0f || lo < 0.0f;
        leftAbove += hi > 1.0f ? 1 : 0;
        leftBelow += lo < 0.0f ? 1 : 0;

        for (int i = 0; i < 512; ++i)
        {
            const float stored = s.lfo.curveTable[i];
            const float expected = rescaled ? (raw[i] - lo) / (hi - lo) : raw[i];
            entriesOutside += (stored < 0.0f || stored > 1.0f) ? 1 : 0;
            entriesWrong += std::abs (stored - expected) > 1.0e-5f ? 1 : 0;
        }
    }

    EXPECT_GT (leftAbove, 0) << "no table went above 1: the rescale was not exercised";
    EXPECT_GT (leftBelow, 0) << "no table went below 0: the rescale was not exercised";
    EXPECT_EQ (entriesOutside, 0);
    EXPECT_EQ (entriesWrong, 0);
}

//==============================================================================
TEST (ModulationSource, SyncedPhaseFollowsThePositionAndRedrawsAtTheWrap)
{
    SeededSource s (2);
    s.lfo.isSynced = true;
    s.lfo.rateBeats = 2.0;

    tick (s.lfo, 1, 0.0, 5.5, true);
    EXPECT_DOUBLE_EQ (s.lfo.phase, 0.75);   // fmod (5.5, 2) / 2
    EXPECT_DOUBLE_EQ (s.lfo.ppqModRate, 5.5);

    s.lfo.tablesChanged = false;
    tick (s.lfo, 1, 0.0, 6.1, true);
    EXPECT_NEAR (s.lfo.phase, 0.05, 1.0e-12);   // fmod (6.1, 2) / 2; 0.75 - 0.05 > 0.5: a new cycle
    EXPECT_TRUE (s.lfo.tablesChanged);
    EXPECT_FLOAT_EQ (s.lfo.holdTable[0], s.next());

    s.lfo.tablesChanged = false;
    tick (s.lfo, 1, 0.0, 6.5, true);   // 0.05 -> 0.25: same cycle
    EXPECT_FALSE (s.lfo.tablesChanged);
}

TEST (ModulationSource, StoppedHostCountsBeatsItself)
{
    // 120 BPM: 2 beats per second, 1/150 beat per tick; a 1-beat cycle lasts about 150 ticks.
    VRX_LFO lfo ("1", true, 0.0, 2);
    lfo.isSynced = true;
    lfo.rateBeats = 1.0;
    const double beatsPerTick = 120.0 / 60.0 / 300.0;

    tick (lfo, 75, beatsPerTick, 0.0, false);
    EXPECT_NEAR (lfo.phase, 0.5, 1.0e-5);
    EXPECT_NEAR (lfo.beatCounter, 0.5f, 1.0e-5f);

    lfo.tablesChanged = false;
    int wrapTick = 0;
    for (int t = 76; t <= 160 && wrapTick == 0; ++t)
    {
        tick (lfo, 1, beatsPerTick, 0.0, false);
        if (lfo.tablesChanged)
            wrapTick = t;
    }
    // The single-precision counter reaches 1 at tick 150, or one tick later with its rounding.
    EXPECT_GE (wrapTick, 150);
    EXPECT_LE (wrapTick, 151);
}

//==============================================================================
struct StepCycleCase
{
    double phase;
    int numSteps;
    int expectedStep;
};

class StepCycleMode : public ::testing::TestWithParam<StepCycleCase> {};

TEST_P (StepCycleMode, StepFollowsThePhase)
{
    const auto c = GetParam();
    VRX_LFO lfo ("1", true, 0.0, 1);   // 0 Hz: the phase stays where it is set
    std::array<float, 64> steps {};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = -1.0f + (float) i / 32.0f;   // step i outputs (steps[i] + 1) / 2 = i / 64
    lfo.setStepTable (steps, (float) c.numSteps, 0);
    lfo.phase = c.phase;

    tick (lfo);
    EXPECT_EQ (lfo.curStep, c.expectedStep);
    EXPECT_FLOAT_EQ ((float) lfo.outputValue, (float) c.expectedStep / 64.0f);
}

INSTANTIATE_TEST_SUITE_P (ModulationSource, StepCycleMode, ::testing::Values (
    StepCycleCase { 0.49, 8, 3 },     // 0.49 / (1/8) = 3.92
    StepCycleCase { 0.0, 8, 0 },
    StepCycleCase { 0.999, 8, 7 },    // 7.992
    StepCycleCase { 0.5, 3, 1 },      // 0.5 / (1/3) = 1.5
    StepCycleCase { 1.0, 8, 7 },      // phase exactly 1 (wraps only above 1): the last step, not step 8
    StepCycleCase { -0.25, 8, 6 },    // a negative synced phase reads as 0.75: 6
    StepCycleCase { 0.99, 64, 63 }));

TEST (ModulationSource, FreeStepModeAdvancesOnceEachCycle)
{
    VRX_LFO lfo ("1", true, 1.0, 1);
    lfo.setStepTableFromString ("-1;-0.5;0;0.5;", 4.0f, 1);

    // 1 Hz: the phase wraps about every 300 ticks; the step moves on at each wrap and only then.
    std::vector<int> stepsAfterWraps;
    double previousPhase = lfo.phase;
    for (int t = 1; t <= 1250; ++t)
    {
        tick (lfo);
        if (t == 299)
        {
            EXPECT_EQ (lfo.curStep, 0);
        }
        if (lfo.phase < previousPhase)
            stepsAfterWraps.push_back (lfo.curStep);
        previousPhase = lfo.phase;
    }
    EXPECT_EQ (stepsAfterWraps, (std::vector<int> { 1, 2, 3, 0 }));   // back to 0 after 4 cycles
    EXPECT_FLOAT_EQ ((float) lfo.outputValue, 0.0f);   // step 0 is -1 -> 0
}

TEST (ModulationSource, SyncedStepModeCountsCycles)
{
    VRX_LFO lfo ("1", true, 0.0, 1);
    lfo.setStepTableFromString ("-1;-0.5;0;0.5;", 4.0f, 1);
    lfo.isSynced = true;
    lfo.rateBeats = 1.0;

    const struct { double position; int step; } cases[] = {
        { 0.5, 0 },    // trunc (0.5 / 1) mod 4
        { 5.5, 1 },    // 5 mod 4
        { 11.2, 3 },   // 11 mod 4
        { -1.5, 3 },   // trunc (-1.5) = -1, floor-modulo 4 = 3 (never a negative index)
    };
    for (const auto& c : cases)
    {
        tick (lfo, 1, 0.0, c.position, true);
        EXPECT_EQ (lfo.curStep, c.step) << c.position;
    }
}

//==============================================================================
TEST (ModulationSource, StepTextExamples)
{
    VRX_LFO lfo ("1", true, 1.0, 1);
    lfo.setStepTableFromString ("1;-1;0.5;", 8.9f, 1);

    // (v + 1) / 2: 1 -> 1, -1 -> 0, 0.5 -> 0.75; missing values are 0 -> 0.5.
    EXPECT_FLOAT_EQ (lfo.stepTable[0], 1.0f);
    EXPECT_FLOAT_EQ (lfo.stepTable[1], 0.0f);
    EXPECT_FLOAT_EQ (lfo.stepTable[2], 0.75f);
    for (int i = 3; i < 64; ++i)
        EXPECT_FLOAT_EQ (lfo.stepTable[i], 0.5f);
    EXPECT_EQ (lfo.numSteps, 8);   // truncated
    EXPECT_EQ (lfo.stepMode, 1);

    // 70 values i/100: values past the 64th overwrite entry 63, so it holds the 70th, 0.70.
    juce::String text;
    for (int i = 1; i <= 70; ++i)
        text << juce::String (i / 100.0) << ";";
    lfo.setStepTableFromString (text + "0.9", 8.0f, 0);   // text after the last ";" is ignored
    EXPECT_FLOAT_EQ (lfo.stepTable[62], (0.63f + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ (lfo.stepTable[63], (0.70f + 1.0f) * 0.5f);
}

// The step mode belongs to the step sequence ("StepsSeqMode"): a curve of either law, loaded before or after
// the steps, leaves it as the steps set it.
TEST (ModulationSource, LoadingACurveLeavesTheStepMode)
{
    for (const char* law : { "POL;", "EXP;" })
        for (int mode : { 0, 1 })
        {
            VRX_LFO lfo ("1", true, 1.0, 1);
            lfo.setStepTableFromString ("1;-1;", 2.0f, mode);
            lfo.setCustomTableFromString (defaultPoints, juce::String (law) + defaultHandles, true);
            EXPECT_EQ (lfo.stepMode.load(), mode) << law;
            lfo.setCustomTableFromString (defaultPoints, juce::String (law) + defaultHandles, false);
            EXPECT_EQ (lfo.stepMode.load(), mode) << law;
        }
}

//==============================================================================
TEST (ModulationSource, DefaultCurveUnderTheQuadraticLaw)
{
    VRX_LFO lfo ("1", true, 1.0, 0);
    lfo.setCustomTableFromString (defaultPoints, juce::String ("POL;") + defaultHandles, true);
    EXPECT_FALSE (lfo.expMode);
    EXPECT_EQ (lfo.drawnPoints.size(), 5);
    EXPECT_EQ (lfo.curvePoints.size(), 4);

    // Segment 0 is the parabola through (0, 0.5), (64, 0.85), (128, 1). Lagrange weights at x = 32:
    // (32-64)(32-128)/((0-64)(0-128)) = 0.375, (32)(32-128)/((64)(64-128)) = 0.75,
    // (32)(32-64)/((128)(128-64)) = -0.125 -> 0.1875 + 0.6375 - 0.125 = 0.7.
    // At x = 96: -0.125, 0.75, 0.375 -> -0.0625 + 0.6375 + 0.375 = 0.95.
    const struct { int entry; float value; } cases[] = {
        { 0, 0.5f }, { 32, 0.7f }, { 64, 0.85f }, { 96, 0.95f },
        { 128, 1.0f },   // segment 1 starts at its first point
        { 192, 0.85f },  // the parabola passes through its handle
        { 320, 0.15f },
        { 511, 0.5f },   // the last point's own entry holds its y
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfo.drawnTable[c.entry], c.value, 1.0e-5f) << "entry " << c.entry;
}

TEST (ModulationSource, DefaultCurveUnderThePowerLaw)
{
    VRX_LFO lfo ("1", true, 1.0, 0);
    lfo.setCustomTableFromString (defaultPoints, juce::String ("EXP;") + defaultHandles, true);
    EXPECT_TRUE (lfo.expMode);

    // Curvatures k = ((cy - y0) / (y1 - y0) - 0.5) * -0.5:
    // seg 0: (0.35/0.5 - 0.5) * -0.5 = -0.1; seg 1: (-0.15/-0.5 - 0.5) * -0.5 = 0.1; seg 2 -0.1; seg 3 0.1.
    ASSERT_EQ (lfo.curvatures.size(), 4);
    EXPECT_NEAR (lfo.curvatures[0], -0.1f, 1.0e-6f);
    EXPECT_NEAR (lfo.curvatures[1], 0.1f, 1.0e-6f);
    EXPECT_NEAR (lfo.curvatures[2], -0.1f, 1.0e-6f);
    EXPECT_NEAR (lfo.curvatures[3], 0.1f, 1.0e-6f);

    // k < 0: f = 1 - (1 - t)^2.9; k > 0: f = t^2.9. 0.5^2.9 = 0.1339746.
    const struct { int entry; float value; } cases[] = {
        { 64, 0.5f + 0.5f * (1.0f - 0.1339746f) },     // 0.9330127
        { 192, 1.0f - 0.5f * 0.1339746f },             // 0.9330127
        { 320, 0.5f - 0.5f * (1.0f - 0.1339746f) },    // 0.0669873
        { 448, 0.5f * 0.1370720f },                    // t = 64/127, t^2.9 = 0.137072
        { 128, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfo.drawnTable[c.entry], c.value, 2.0e-5f) << "entry " << c.entry;
}

TEST (ModulationSource, PowerLawHandleAtMidHeightDrawsAStraightLine)
{
    VRX_LFO lfo ("1", true, 1.0, 0);
    lfo.setCustomTableFromString ("0,0;100,1;", "EXP;50,0.5005;", true);   // 0.0005 from the middle
    EXPECT_FLOAT_EQ (lfo.curvatures[0], 0.0f);
    EXPECT_NEAR (lfo.drawnTable[25], 0.25f, 1.0e-6f);
    EXPECT_NEAR (lfo.drawnTable[75], 0.75f, 1.0e-6f);
}

TEST (ModulationSource, KeptCurvaturesWithoutRecompute)
{
    VRX_LFO lfo ("1", true, 1.0, 0);
    lfo.setCustomTableFromString ("0,0;100,1;", "EXP;50,0.85;", true);   // k = (0.85 - 0.5) * -0.5
    EXPECT_NEAR (lfo.curvatures[0], -0.175f, 1.0e-6f);

    lfo.setCustomTableFromString ("0,0;100,1;", "EXP;50,0.5;", false);
    EXPECT_NEAR (lfo.curvatures[0], -0.175f, 1.0e-6f);
    // k = -0.175: f = 1 - (1 - 0.5)^(1 + 3.325) = 1 - 0.5^4.325 = 1 - 0.0499 = 0.9501.
    EXPECT_NEAR (lfo.drawnTable[50], 1.0f - std::pow (0.5f, 4.325f), 1.0e-5f);
}

TEST (ModulationSource, PhaseOfOneAndNegativePhasesStayInsideTheTables)
{
    VRX_LFO lfo ("1", true, 0.0, 0);
    lfo.setCustomTableFromString (defaultPoints, juce::String ("POL;") + defaultHandles, true);

    lfo.phase = 1.0;   // 1 * 512 would be one past the end: the last entry is read
    tick (lfo);
    EXPECT_FLOAT_EQ ((float) lfo.outputValue, lfo.drawnTable[511]);

    // Synced at position -0.5 with 2-beat cycles: fmod gives -0.25, read as 0.75 -> entry 384 (0).
    lfo.isSynced = true;
    lfo.rateBeats = 2.0;
    tick (lfo, 1, 0.0, -0.5, true);
    EXPECT_DOUBLE_EQ (lfo.phase, -0.25);
    EXPECT_FLOAT_EQ ((float) lfo.outputValue, lfo.drawnTable[384]);
}

//==============================================================================
// Texts from host projects and preset files are outside input. These run under the address and
// undefined-behaviour sanitizers: any write outside the 512 entries or any undefined conversion fails.
struct HostileCurve
{
    const char* points;
    const char* handles;
};

class HostileSourceTexts : public ::testing::TestWithParam<HostileCurve> {};

TEST_P (HostileSourceTexts, DrawnTableStaysInsideAndWithinZeroToOne)
{
    const auto c = GetParam();

    for (const char* law : { "POL;", "EXP;" })
    {
        VRX_LFO lfo ("1", true, 1.0, 0);
        lfo.setCustomTableFromString (c.points, juce::String (law) + c.handles, true);

        for (int i = 0; i < 512; ++i)
        {
            const float v = lfo.drawnTable[i];
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << law << " entry " << i << " = " << v;
        }
        for (const auto& p : lfo.drawnPoints)
            ASSERT_TRUE (std::isfinite (p.x) && p.y >= 0.0f && p.y <= 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (ModulationSource, HostileSourceTexts, ::testing::Values (
    HostileCurve { "0,0.5;600,1;", "300,0.9;" },
    HostileCurve { "-5,0.2;100,0.8;", "50,0.6;" },
    HostileCurve { "0,0;1e9,1;", "5e8,2;" },
    HostileCurve { "nan,0.5;100,nan;inf,inf;", "nan,nan;-inf,0.5;" },
    HostileCurve { "-1e30,0;1e30,1;", "0,0.5;" },
    HostileCurve { "0,0.5;511,0.5;", "0,0.9;" },            // handle on the segment's first end
    HostileCurve { "0,0.5;511,0.5;", "511,0.9;" },          // ... and on its last end
    HostileCurve { "300,1;100,0;511,0.5;", "" },            // a backward segment
    HostileCurve { "0,7;200,-3;", "100,1e30;" },            // y far outside 0..1
    HostileCurve { "0,0;100,1;", "50,0.0000001;" }));

TEST (HostileSourceTextsClip, SegmentsKeepTheirShapeInsideTheTable)
{
    VRX_LFO lfo ("1", true, 1.0, 0);

    // A straight segment from (0, 0.5) to (600, 1), the quadratic law without a handle: entry x is
    // 0.5 + 0.5 x / 600 up to 511 (0.925833), nothing beyond.
    lfo.setCustomTableFromString ("0,0.5;600,1;", "POL;", true);
    EXPECT_NEAR (lfo.drawnTable[300], 0.75f, 1.0e-6f);
    EXPECT_NEAR (lfo.drawnTable[511], 0.925833f, 1.0e-6f);

    // From (-5, 0.2) to (100, 0.8), straight (power law, handle at mid-height 0.5):
    // entry 0 is 0.2 + 0.6 * 5 / 105 = 0.228571.
    lfo.setCustomTableFromString ("-5,0.2;100,0.8;", "EXP;47,0.5;", true);
    EXPECT_NEAR (lfo.drawnTable[0], 0.228571f, 1.0e-6f);

    // NaN reads as 0: the points become (0, 0.5) and (100, 0).
    lfo.setCustomTableFromString ("nan,0.5;100,nan;", "POL;", true);
    EXPECT_NEAR (lfo.drawnTable[50], 0.25f, 1.0e-6f);
}

struct HostileStepCount
{
    float numSteps;
    int mode;
    int effectiveCount;
};

class HostileStepCounts : public ::testing::TestWithParam<HostileStepCount> {};

TEST_P (HostileStepCounts, StepIndexStaysWithinTheCount)
{
    const auto c = GetParam();
    VRX_LFO lfo ("1", true, 7.0, 1);
    lfo.setStepTableFromString ("1;-1;0.5;nan;1e30;", c.numSteps, c.mode);
    EXPECT_EQ (lfo.getEffectiveStepCount(), c.effectiveCount);

    const double positions[] = { 0.0, 3.7, -2.5, -1.0e9, 1.0e12 };
    const double phases[] = { 0.0, 0.999, 1.0, -0.3 };

    for (bool synced : { false, true })
    {
        lfo.isSynced = synced;
        for (double position : positions)
            for (double phase : phases)
            {
                lfo.phase = phase;
                lfo.curStep = 1000;   // left over from a longer sequence
                tick (lfo, 3, 0.01, position, true);
                ASSERT_GE (lfo.curStep, 0);
                ASSERT_LT (lfo.curStep, c.effectiveCount);
                ASSERT_TRUE (lfo.outputValue >= 0.0 && lfo.outputValue <= 1.0);
            }
    }
}

INSTANTIATE_TEST_SUITE_P (ModulationSource, HostileStepCounts, ::testing::Values (
    HostileStepCount { 0.0f, 0, 1 },      // never loaded: always step 0
    HostileStepCount { 0.0f, 1, 1 },
    HostileStepCount { 100.0f, 0, 64 },
    HostileStepCount { 100.0f, 1, 64 },
    HostileStepCount { -5.0f, 1, 1 },
    HostileStepCount { -5.0f, 0, 1 },
    HostileStepCount { 1.0e30f, 1, 64 },
    HostileStepCount { std::numeric_limits<float>::quiet_NaN(), 1, 1 },
    HostileStepCount { 8.0f, -1, 8 },     // a missing "StepsSeqMode": the step stays, kept in range
    HostileStepCount { 8.0f, 12345, 8 }));

//==============================================================================
// Texts from a project or preset that no editor of this plug-in writes are malformed: the source takes
// the default curve (quadratic law: 1 at index 128, 0 at 384) or the default steps (all 0, output 0.5).
struct MalformedText
{
    const char* name;
    juce::String text;
    bool wellFormed;
};

void PrintTo (const MalformedText& c, std::ostream* os) { *os << c.name; }

class HostileMalformedSourceTexts : public ::testing::TestWithParam<MalformedText> {};

// Every case reads, when well-formed, as a flat line at 1 from 0 to 511 (text after the last ';' is
// ignored), and its steps text starts with a step of 1 (output 1).
TEST_P (HostileMalformedSourceTexts, GiveTheDefaultCurveAndSteps)
{
    const auto& c = GetParam();
    VRX_LFO lfo ("1", true, 1.0, 0);

    lfo.setCustomTableFromString (c.text, "POL;", true);
    EXPECT_FLOAT_EQ (lfo.drawnTable[384], c.wellFormed ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ (lfo.drawnTable[128], 1.0f);

    // The handles' text alone malformed gives the whole default curve too. Same length and characters:
    // one handle (511, 1) on the segment's end leaves it straight.
    lfo.setCustomTableFromString ("0,1;511,1;", "POL;" + c.text.substring (4), true);
    EXPECT_FLOAT_EQ (lfo.drawnTable[384], c.wellFormed ? 1.0f : 0.0f);

    lfo.setStepTableFromString ("1;" + c.text.substring (2), 8.0f, 0);
    EXPECT_FLOAT_EQ (lfo.stepTable[0], c.wellFormed ? 1.0f : 0.5f);
    EXPECT_EQ (lfo.numSteps.load(), 8);
}

INSTANTIATE_TEST_SUITE_P (ModulationSource, HostileMalformedSourceTexts, ::testing::Values (
    MalformedText { "SixtyFourKilobytes", "0,1;511,1;" + juce::String::repeatedString ("7", 65536 - 10), true },
    MalformedText { "OneByteMore", "0,1;511,1;" + juce::String::repeatedString ("7", 65536 - 9), false },
    MalformedText { "QuarterMegabyte", juce::String::repeatedString ("0,1;511,1;", 25000), false },
    MalformedText { "ControlCharacter", "0,1;511,1;\n", false },
    MalformedText { "MarkupCharacter", "0,1;511,1;<", false },
    MalformedText { "NonAscii", juce::String::fromUTF8 ("0,1;511,1;\xc3\xa9"), false }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (HostileSourceNumbers, ExponentsBeyondADoubleReadAsZero)
{
    VRX_LFO lfo ("1", true, 1.0, 0);

    // x beyond a double reads as 0, so the points are (0, 0) and (511, 1): a straight ramp.
    lfo.setCustomTableFromString ("1e9999999999,0;511,1e-9999999999;", "POL;", true);
    EXPECT_EQ (lfo.drawnPoints.size(), 2);
    EXPECT_FLOAT_EQ (lfo.drawnPoints[0].x, 0.0f);
    EXPECT_FLOAT_EQ (lfo.drawnPoints[1].y, 0.0f);

    lfo.setStepTableFromString ("1e9999999999;-1e9999999999;1;", 4.0f, 0);
    EXPECT_FLOAT_EQ (lfo.stepTable[0], 0.5f);
    EXPECT_FLOAT_EQ (lfo.stepTable[1], 0.5f);
    EXPECT_FLOAT_EQ (lfo.stepTable[2], 1.0f);
}
