/*
 * Tests the pure step-sequencer model: how a position maps to a step index and a value, how a drag
 * gesture writes steps and fills those it skipped, how slides, scramble, random and reset change
 * the steps, and how counts, mode ids, step text and bar geometry are derived. The helpers build a
 * StepState whose first steps are given and whose rest share one value, and compare all 64 steps
 * afterwards. The last test feeds non-finite, huge and negative inputs and requires every result
 * to stay inside its range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "modulation/VRX_LFO.h"
#include "ui/modulation/StepSeqModel.h"

using namespace StepSeqModel;

namespace
{
// numBars is set apart from the listed values, so a test can leave some listed steps out of use or
// some filler steps in use.
StepState withSteps (std::initializer_list<float> first, float rest, int numBars)
{
    StepState s;
    s.steps.fill (rest);
    std::copy (first.begin(), first.end(), s.steps.begin());
    s.numBars = numBars;
    return s;
}

// Every step past the listed ones is checked against rest, so a write that strays beyond the steps
// under test fails here.
void expectSteps (const StepState& s, std::initializer_list<float> first, float rest)
{
    size_t i = 0;
    for (const float v : first)
    {
        EXPECT_FLOAT_EQ (s.steps[i], v) << "step " << i;
        ++i;
    }
    for (; i < s.steps.size(); ++i)
        EXPECT_FLOAT_EQ (s.steps[i], rest) << "step " << i;
}
} // namespace

// 640 wide with 8 steps: bars 80 wide; a position on a bar's left edge still writes the bar before.
TEST (StepSeqModel, WritePositions)
{
    // The -5 and 700 cases show that positions left of the view or past its width clamp to the
    // first and the last step.
    const std::pair<float, int> cases[] = {
        { 0, 0 }, { -5, 0 }, { 79.9f, 0 }, { 80, 0 }, { 80.5f, 1 }, { 160, 1 }, { 160.1f, 2 },
        { 560, 6 }, { 639, 7 }, { 700, 7 },
    };
    for (const auto& [x, step] : cases)
        EXPECT_EQ (stepIndexAt (x, 640, 8), step) << x;

    // 640 / 64 gives bars 10 wide, so 10.5 lies just inside step 1.
    EXPECT_EQ (stepIndexAt (10.5f, 640, 64), 1);   // bars of 10
    // 640 / 2 gives bars 320 wide, and 330 lies past the first one.
    EXPECT_EQ (stepIndexAt (330, 640, 2), 1);
}

TEST (StepSeqModel, WriteValues)
{
    // 100 high: the centre line at 50.
    const std::pair<float, float> cases[] = {
        { 0, 1 }, { 50, 0 }, { 100, -1 }, { 25, 0.5f }, { 90, -0.8f }, { -30, 1 }, { 130, -1 },
    };
    // The value is (50 - y) / 50, so y 25 gives 0.5 and y 90 gives -0.8; -30 and 130 are clamped
    // to 1 and -1.
    for (const auto& [y, value] : cases)
        EXPECT_FLOAT_EQ (stepValueAt (y, 100), value) << y;
}

TEST (StepSeqModel, DragFillsSkippedStepsOnALine)
{
    StepState s;
    beginGesture (s);
    EXPECT_EQ (dragTo (s, 120, 40, 640, 100), 1);    // step 1 at 0.2
    // From step 1 at 0.2 to step 5 at -0.6 spans four gaps of -0.2 each, giving 0, -0.2 and -0.4
    // for steps 2 to 4.
    EXPECT_EQ (dragTo (s, 440, 80, 640, 100), 5);    // step 5 at -0.6: 2, 3, 4 on the line
    expectSteps (s, { 0, 0.2f, 0.0f, -0.2f, -0.4f, -0.6f }, 0);

    // The fill runs from the last written step, 5 at -0.6, to step 0 at 0 over five gaps of 0.12,
    // so step 4 becomes -0.48 and step 1 -0.12, and the earlier line is overwritten.
    EXPECT_EQ (dragTo (s, 40, 50, 640, 100), 0);     // back to step 0 at 0: 4 .. 1 from -0.6 toward 0
    expectSteps (s, { 0, -0.12f, -0.24f, -0.36f, -0.48f, -0.6f }, 0);

    // Neighbouring steps and the first event of a gesture fill nothing.
    StepState t;
    beginGesture (t);
    dragTo (t, 440, 0, 640, 100);
    // Step 5 is then step 4's neighbour: step 4 takes -1 and nothing else is written.
    dragTo (t, 360, 100, 640, 100);
    expectSteps (t, { 0, 0, 0, 0, -1, 1 }, 0);
    // A new gesture forgets step 4, so step 0 written at 1 does not fill steps 1 to 3.
    beginGesture (t);
    dragTo (t, 40, 0, 640, 100);
    expectSteps (t, { 1, 0, 0, 0, -1, 1 }, 0);
}

// A drag that skips exactly one step fills it half-way between its neighbours, in either direction.
TEST (StepSeqModel, DragSkippingOneStepFillsIt)
{
    struct Case
    {
        int from;
        float fromY;   // 100 high: y 0 writes 1, 50 writes 0, 100 writes -1
        int to;
        float toY;
        int skipped;
        float expected;
    };
    const Case cases[] = {
        { 1, 0, 3, 50, 2, 0.5f },     // from +1 to 0
        { 3, 0, 1, 50, 2, 0.5f },     // the other way
        { 0, 100, 2, 50, 1, -0.5f },  // from the first step, -1 to 0
        { 7, 25, 5, 75, 6, 0.0f },    // from the last step, 0.5 to -0.5
    };
    for (const auto& c : cases)
    {
        StepState s;
        // 0.9 is not half of any pair of endpoints below, so a skipped step that is not filled
        // fails the check.
        s.steps.fill (0.9f);
        beginGesture (s);
        // 640 wide with 8 steps: step k is under x = 80 k + 40.
        dragTo (s, 80.0f * (float) c.from + 40.0f, c.fromY, 640, 100);
        dragTo (s, 80.0f * (float) c.to + 40.0f, c.toY, 640, 100);
        EXPECT_FLOAT_EQ (s.steps[(size_t) c.skipped], c.expected) << c.from << " -> " << c.to;
    }
}

TEST (StepSeqModel, SlidesMoveOnlyTheStepsInUse)
{
    auto s = withSteps ({ 0.1f, 0.2f, 0.3f, 0.4f }, 0.9f, 4);
    // With 4 steps in use, the last one (0.4) wraps round to the front; the filler past step 3
    // stays 0.9.
    slideLeft (s);
    expectSteps (s, { 0.4f, 0.1f, 0.2f, 0.3f }, 0.9f);

    s = withSteps ({ 0.1f, 0.2f, 0.3f, 0.4f }, 0.9f, 4);
    slideRight (s);
    expectSteps (s, { 0.2f, 0.3f, 0.4f, 0.1f }, 0.9f);

    s = withSteps ({ 0.98f, -0.98f, 0.5f }, 0.9f, 3);
    // Each step in use rises by 0.05 and is clamped at 1, so 0.98 stops at 1.0 while -0.98 becomes
    // -0.93.
    slideUp (s);
    expectSteps (s, { 1.0f, -0.93f, 0.55f }, 0.9f);
    s = withSteps ({ 0.98f, -0.98f, 0.5f }, 0.9f, 3);
    // Each step falls by 0.05 and is clamped at -1, so -0.98 stops at -1.0.
    slideDown (s);
    expectSteps (s, { 0.93f, -1.0f, 0.45f }, 0.9f);
}

TEST (StepSeqModel, ScrambleKeepsTheValuesInUse)
{
    for (juce::int64 seed = 1; seed <= 50; ++seed)
    {
        auto s = withSteps ({ 0.1f, 0.2f, 0.3f, 0.4f }, 0.9f, 4);
        juce::Random random (seed);
        scramble (s, random);
        // Sorting the four steps in use makes the check pass for any order, as long as the same
        // four values remain.
        std::array<float, 4> used;
        std::copy_n (s.steps.begin(), 4, used.begin());
        std::sort (used.begin(), used.end());
        EXPECT_EQ (used, (std::array<float, 4> { 0.1f, 0.2f, 0.3f, 0.4f })) << seed;
        EXPECT_TRUE (std::all_of (s.steps.begin() + 4, s.steps.end(), [] (float v) { return v == 0.9f; }));
    }
}

TEST (StepSeqModel, RandomAndResetChangeAllSteps)
{
    StepState s;
    s.numBars = 4;
    juce::Random random (7);
    randomise (s, random);
    // The upper bound is exclusive: each step is drawn from -1 <= v < 1.
    EXPECT_TRUE (std::all_of (s.steps.begin(), s.steps.end(), [] (float v) { return v >= -1.0f && v < 1.0f; }));
    // More than 50 of the 60 steps past the 4 in use must be non-zero, so randomise writes all 64
    // steps, not only those in use.
    EXPECT_GT (std::count_if (s.steps.begin() + 4, s.steps.end(), [] (float v) { return v != 0.0f; }), 50);

    resetSteps (s);
    expectSteps (s, {}, 0);
}

// Each step is drawn evenly from -1 <= v < 1, so about a quarter of the 64 (16) lie below -0.5 and another
// quarter above 0.5.
TEST (StepSeqModel, RandomReachesBothHalvesOfTheRange)
{
    StepState s;
    juce::Random random (11);
    randomise (s, random);
    const auto below = std::count_if (s.steps.begin(), s.steps.end(), [] (float v) { return v < -0.5f; });
    const auto above = std::count_if (s.steps.begin(), s.steps.end(), [] (float v) { return v > 0.5f; });
    // 8 is half of the 16 expected in each range, which leaves room for the spread of a single
    // seed.
    EXPECT_GE (below, 8);
    EXPECT_GE (above, 8);
}

TEST (StepSeqModel, StepCountsAndModes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Counts under 2 and NaN give 2, 8.9 is cut to 8, and anything above 64, including 1e30, gives
    // 64.
    const std::pair<double, int> counts[] = {
        { 1, 2 }, { 0, 2 }, { -5, 2 }, { 2, 2 }, { 3, 3 }, { 8.9, 8 }, { 64, 64 }, { 100, 64 }, { 1e30, 64 }, { nan, 2 },
    };
    for (const auto& [in, out] : counts)
        EXPECT_EQ (clampStepCount (in), out) << in;

    // Ids 1 and 2 map to modes 0 and 1; any other id gives -1.
    EXPECT_EQ (modeForId (1), 0);
    EXPECT_EQ (modeForId (2), 1);
    EXPECT_EQ (modeForId (0), -1);
    EXPECT_EQ (modeForId (3), -1);
}

// One third is stored as 0.333, -0.123456 as -0.12; the source reads back what was stored.
TEST (StepSeqModel, StepsTextAndSource)
{
    auto s = withSteps ({ 1.0f / 3.0f, -0.123456f, 0.1f, 1, -1 }, 0, 5);
    const auto text = stepsText (s.steps);
    // Every one of the 64 entries ends in ";", so the 59 steps after the five listed ones appear
    // as "0;".
    EXPECT_EQ (text, "0.333;-0.12;0.1;1;-1;" + juce::String::repeatedString ("0;", 59));

    VRX_LFO source ("1", true, 0.0, 1);
    s.stepMode = 1;
    // The source takes its step count and mode from the state (5 and 1), while the state reads
    // back the stored, rounded text.
    loadFromSource (s, source, text);
    EXPECT_EQ (source.numSteps.load(), 5);
    EXPECT_EQ (source.stepMode.load(), 1);
    expectSteps (s, { 0.333f, -0.12f, 0.1f, 1, -1 }, 0);

    s.steps[2] = 0.5f;
    source.setStepTable (s.steps, (float) s.numBars, s.stepMode);
    // The source holds (v + 1) / 2, so the bar at 0.5 plays 0.75.
    EXPECT_FLOAT_EQ (source.stepTable[2], 0.75f);
}

TEST (StepSeqModel, BarGeometry)
{
    // Bar 1 of 8 starts at x 80 and is 78 wide, leaving a 2-pixel gap. A value of 0.5 rises 25
    // above the centre at y 50, and -1 hangs from the centre down to the bottom.
    EXPECT_EQ (barBounds (1, 0.5f, 640, 100, 8), juce::Rectangle<float> (80, 25, 78, 25));
    EXPECT_EQ (barBounds (1, -1.0f, 640, 100, 8), juce::Rectangle<float> (80, 50, 78, 50));
    EXPECT_EQ (currentStepBounds (3, 640, 100, 8), juce::Rectangle<float> (240, 0, 80, 100));
    // Indices outside 0..numBars - 1 give no column at all, rather than a rectangle off the view.
    EXPECT_FALSE (currentStepBounds (8, 640, 100, 8).has_value());
    EXPECT_FALSE (currentStepBounds (-1, 640, 100, 8).has_value());

    // A dash and its gap together span two bars: 78 + 82 = 160 for bars 80 wide, and 8 + 12 = 20
    // for bars 10 wide.
    EXPECT_EQ (centreLineDashes (640, 8), (std::array<float, 2> { 78, 82 }));
    EXPECT_EQ (centreLineDashes (640, 64), (std::array<float, 2> { 8, 12 }));
}

TEST (StepSeqModelHostile, OutsideTextsAndPositionsStayWithinBounds)
{
    const juce::String texts[] = {
        juce::String::repeatedString ("0.5;", 199) + "-1;",   // a 64-step text with 200 entries
        "1e30;-1e30;nan;inf;-inf;abc;;;",
        "0.25",                                                // no ";": nothing stored
    };
    for (const auto& text : texts)
    {
        VRX_LFO source ("1", true, 0.0, 1);
        StepState s;
        s.numBars = 64;
        loadFromSource (s, source, text);
        EXPECT_TRUE (std::all_of (s.steps.begin(), s.steps.end(), [] (float v) { return v >= -1.0f && v <= 1.0f; }))
            << text.substring (0, 40);
        // At most six characters per entry across 64 entries, whatever the text held.
        EXPECT_EQ (stepsText (s.steps).length() <= 64 * 6, true);
    }

    // "NumSteps" as a project may carry it.
    const std::pair<juce::var, int> stored[] = {
        { juce::var(), 8 }, { juce::var (16), 16 }, { juce::var ("1"), 2 }, { juce::var (1e30), 64 },
        { juce::var (-1e30), 2 }, { juce::var (std::nan ("")), 8 }, { juce::var ("many"), 8 },
    };
    // A missing, NaN or non-numeric count gives 8, while numbers are clamped to 2..64, so "1"
    // gives 2.
    for (const auto& [value, count] : stored)
        EXPECT_EQ (readStepCount (value), count) << value.toString();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each combination of a bar count outside or inside 2..64, a position and a width that is
    // zero, negative, NaN or normal; x is also used as the y and width as the height.
    for (const int bars : { -3, 0, 1, 8, 64, 1000 })
        for (const float x : { nan, -inf, inf, -1e30f, 1e30f, 0.0f, 639.0f })
            for (const float width : { 0.0f, -640.0f, nan, 640.0f })
            {
                StepState s;
                s.numBars = bars;
                // A last drag index of 63 makes the first drag fill from a far step, even when
                // fewer than 64 bars are in use.
                s.lastDragIndex = 63;
                const int index = dragTo (s, x, x, width, width);
                EXPECT_TRUE (index >= 0 && index < maxSteps);
                EXPECT_TRUE (std::all_of (s.steps.begin(), s.steps.end(), [] (float v) { return v >= -1.0f && v <= 1.0f; }));
                slideLeft (s);
                slideRight (s);
                juce::Random random (3);
                scramble (s, random);
                // The bar count is also passed as the bar index, so the index lies outside the
                // bars as often as inside.
                const auto bar = barBounds (bars, x, width, width, bars);
                EXPECT_FALSE (bar.getHeight() < 0.0f);
                // A dash pattern the stroker cannot step through (NaN or all zero) would never end.
                const auto dashes = centreLineDashes (width, bars);
                EXPECT_TRUE (dashes[0] > 0.0f && dashes[1] >= 0.0f);
            }
}
