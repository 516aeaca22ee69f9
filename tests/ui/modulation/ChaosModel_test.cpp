/*
 * Checks ChaosModel's pure drawing helpers. kindForMode and modeForKind map the stored laws 1, 2,
 * 3 to source kinds 2, 4, 3 and back. drawingHeight leaves two rows of margin, and curveOutline
 * builds the outline for each kind in a given width and height. playhead places the dot and the
 * arc. The hostile cases feed NaN, infinities and huge numbers through readMode, playhead and
 * curveOutline, and every result must stay inside the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modulation/VRX_LFO.h"
#include "ui/modulation/ChaosModel.h"

using namespace ChaosModel;
using juce::Point;

TEST (ChaosModel, ModesSelectKinds)
{
    // Modes outside 1..3 give -1, and kinds without a law give mode 0.
    const std::pair<int, int> cases[] = { { 1, 2 }, { 2, 4 }, { 3, 3 }, { 0, -1 }, { 4, -1 }, { -1, -1 } };
    for (const auto& [mode, kind] : cases)
        EXPECT_EQ (kindForMode (mode), kind) << mode;

    const std::pair<int, int> back[] = { { 2, 1 }, { 4, 2 }, { 3, 3 }, { 0, 0 }, { 1, 0 } };
    for (const auto& [kind, mode] : back)
        EXPECT_EQ (modeForKind (kind), mode) << kind;
}

TEST (ChaosModel, DrawingHeight)
{
    // The height less two, floored at zero: 20 gives 18, while 2 and anything below give 0.
    const std::pair<int, int> cases[] = { { 20, 18 }, { 2, 0 }, { 1, 0 }, { 0, 0 }, { -5, 0 } };
    for (const auto& [h, hh] : cases)
        EXPECT_EQ (drawingHeight (h), hh) << h;
}

// 512 wide with hh 18: one pixel per entry, y = (1 - value) * 16.
TEST (ChaosModel, HoldAndRampOutlines)
{
    CurveSnapshot c;
    // Hold draws the first four values over the quarters at y = (1 - v) * 16: 12, 8, 4, 0. Ramps
    // start at the fifth value, 0.0 (y 16), and climb through the first four.
    c.history = { 0.25, 0.5, 0.75, 1.0, 0.0 };

    c.kind = 2;
    const std::vector<Point<float>> hold { { 0, 12 }, { 128, 12 }, { 128, 8 }, { 256, 8 },
                                           { 256, 4 }, { 384, 4 }, { 384, 0 }, { 512, 0 } };
    EXPECT_EQ (curveOutline (c, 512, 18), hold);

    c.kind = 4;
    const std::vector<Point<float>> ramps { { 0, 16 }, { 128, 12 }, { 256, 8 }, { 384, 4 }, { 512, 0 } };
    EXPECT_EQ (curveOutline (c, 512, 18), ramps);

    c.kind = 3;
    // Entry i holds i / 512; at 256 wide entry 256 lands at x 128 and y (1 - 0.5) * 16 = 8.
    for (size_t i = 0; i < c.curveTable.size(); ++i)
        c.curveTable[i] = (float) i / 512.0f;
    const auto smooth = curveOutline (c, 256, 18);   // half a pixel per entry
    ASSERT_EQ (smooth.size(), 512u);
    EXPECT_EQ (smooth[0], Point<float> (0, 16));
    EXPECT_EQ (smooth[256], Point<float> (128, 8));

    // Unknown kinds, zero width and zero drawing height all give an empty outline.
    for (int other : { 0, 1, 5 })
    {
        c.kind = other;
        EXPECT_TRUE (curveOutline (c, 512, 18).empty()) << other;
    }
    c.kind = 2;
    EXPECT_TRUE (curveOutline (c, 0, 18).empty());
    EXPECT_TRUE (curveOutline (c, 512, 0).empty());
}

TEST (ChaosModel, OutlineOfARunningSourceStaysInTheView)
{
    for (int kind : { 2, 3, 4 })
    {
        // Each drawn kind, refreshed twenty times with new random values, must stay within 0..300
        // by 0..16.
        VRX_LFO source ("1", true, 1.0, kind);
        for (int cycle = 0; cycle < 20; ++cycle)
        {
            source.generateRandomNumbers();
            for (const auto& p : curveOutline (takeSnapshot (source), 300, 18))
            {
                EXPECT_TRUE (p.x >= 0 && p.x <= 300 && p.y >= 0 && p.y <= 16) << kind << " " << p.toString();
            }
        }
    }
}

TEST (ChaosModel, Playhead)
{
    // 200 wide, hh 100.
    auto p = playhead (0.5, 0.75, 200, 100);
    // The dot is at x = phase * 200 and y = (1 - output) * 100, and the centre is at mid-height.
    // The three diameters, 50, 50 and 1, match twice the dot's distance from the centre row, with
    // 1 when the dot sits on it. An output of exactly 0.5 counts as the upper half.
    EXPECT_EQ (p.dot, Point<float> (100, 25));
    EXPECT_EQ (p.centre, Point<float> (100, 50));
    EXPECT_FLOAT_EQ (p.arcDiameter, 50.0f);
    EXPECT_TRUE (p.upperHalf);

    p = playhead (0.333, 0.25, 200, 100);   // x 66.6 drawn at 66
    EXPECT_EQ (p.dot, Point<float> (66, 75));
    EXPECT_FLOAT_EQ (p.arcDiameter, 50.0f);
    EXPECT_FALSE (p.upperHalf);

    p = playhead (0.1, 0.5, 200, 100);
    EXPECT_FLOAT_EQ (p.arcDiameter, 1.0f);
    EXPECT_TRUE (p.upperHalf);
}

TEST (ChaosModelHostile, TreeValuesAndPositionsStayInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Empty, NaN and non-numeric text read as mode 1. Huge values clamp to the int limits, 2.9
    // truncates to 2, and numeric text is parsed.
    const std::pair<juce::var, int> modes[] = {
        { juce::var(), 1 }, { juce::var (2), 2 }, { juce::var ("3"), 3 }, { juce::var (nan), 1 },
        { juce::var (1e30), std::numeric_limits<int>::max() }, { juce::var (-1e30), std::numeric_limits<int>::min() },
        { juce::var ("1e30"), std::numeric_limits<int>::max() }, { juce::var ("Curve"), 1 }, { juce::var (2.9), 2 },
    };
    for (const auto& [value, mode] : modes)
    {
        EXPECT_EQ (readMode (value), mode) << value.toString();
        const int kind = kindForMode (readMode (value));
        EXPECT_TRUE (kind == -1 || kind == 2 || kind == 3 || kind == 4);
    }

    const double inf = std::numeric_limits<double>::infinity();
    // Every pairing of out-of-range phase and output must keep the dot within 200 by 100 and the
    // diameter within 1..100.
    for (const double phase : { -0.5, 1.0, 1e30, -inf, nan })
        for (const double out : { -2.0, 3.0, inf, nan })
        {
            const auto p = playhead (phase, out, 200, 100);
            EXPECT_TRUE (p.dot.x >= 0 && p.dot.x <= 200 && p.dot.y >= 0 && p.dot.y <= 100);
            EXPECT_TRUE (p.arcDiameter >= 1 && p.arcDiameter <= 100);
        }

    CurveSnapshot c;
    c.kind = 3;
    // A table of NaN with two extreme entries must still give every y within 0..16.
    c.curveTable.fill (std::numeric_limits<float>::quiet_NaN());
    c.curveTable[5] = 1e30f;
    c.curveTable[6] = -1e30f;
    for (const auto& p : curveOutline (c, 300, 18))
    {
        EXPECT_TRUE (p.y >= 0 && p.y <= 16);
    }
}
