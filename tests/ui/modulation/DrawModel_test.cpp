#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modulation/SourceTree.h"
#include "modulation/VRX_LFO.h"
#include "ui/modulation/DrawModel.h"

using namespace DrawModel;
using juce::Point;

namespace
{
// The editor always works on a source; tests give it one of its own.
struct Editor
{
    Editor()
    {
        loadFromSource (state, source, SourceTree::defaultPoints, SourceTree::defaultCurve);
    }

    void write (bool recompute) { renderIntoSource (state, source, recompute); }

    VRX_LFO source { "1", false, 0.0, 0 };
    DrawState state;
};

DrawState shape (int number, bool expMode)
{
    DrawState s;
    s.expMode = expMode;
    makeStandardCurve (s, number);
    return s;
}
} // namespace

//==============================================================================
TEST (DrawModel, PresetButtonsWriteTheirExactTexts)
{
    struct Case { const char* button; const char* points; const char* curve; };
    const Case cases[] = {
        { "Make Sine", "0,0.5;128,1;256,0.5;384,0;511,0.5;", "POL;64,0.85;192,0.85;320,0.15;448,0.15;" },
        { "Make Cosine", "0,1;128,0.5;256,0;384,0.5;511,1;", "POL;64,0.85;192,0.15;320,0.15;448,0.85;" },
        { "Make Triangle 1", "0,0.5;128,1;384,0;511,0.5;", "EXP;64,0.75;256,0.5;447.5,0.25;" },
        { "Make Triangle 2", "0,1;256,0;511,1;", "EXP;128,0.5;383.5,0.5;" },
        { "Make Square 1", "0,1;256,1;256,0;511,0;", "EXP;128,1;256,0.5;383.5,0;" },
        { "Make Square 2", "0,1;128,1;128,0;384,0;384,1;511,1;", "EXP;64,1;128,0.5;256,0;384,0.5;447.5,1;" },
        { "Make Ramp 1", "0,0;511,1;", "EXP;255.5,0.5;" },
        { "Make Ramp 2", "0,0.5;256,1;256,0;511,0.5;", "EXP;128,0.75;256,0.5;383.5,0.25;" },
    };

    for (size_t i = 0; i < presetButtons.size(); ++i)
    {
        const auto& button = presetButtons[i];
        EXPECT_STREQ (button.name, cases[i].button);
        const auto s = shape (button.shape, expModeForCurveType (button.curveType));
        EXPECT_EQ (pointsText (s), cases[i].points) << button.name;
        EXPECT_EQ (curveText (s), cases[i].curve) << button.name;
    }

    for (int outside : { 0, 9, -1 })
    {
        const auto s = shape (outside, true);
        EXPECT_EQ (pointsText (s), "");
        EXPECT_EQ (curveText (s), "EXP;");
    }
}

// Under the power law shapes 1 and 2 bend by curvatures of 0.1; the built shapes are straight lines.
TEST (DrawModel, PresetShapesRenderAsDrawn)
{
    Editor e;
    e.state.expMode = true;
    makeStandardCurve (e.state, 1);
    e.write (true);
    ASSERT_EQ (e.state.curvatures.size(), 4);
    const float sine[] = { -0.1f, 0.1f, -0.1f, 0.1f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (e.state.curvatures[i], sine[i], 1e-6f);

    makeStandardCurve (e.state, 6);   // a ramp from 0 at x 0 to 1 at x 511
    e.write (true);
    for (int x : { 1, 100, 255, 400, 510 })
        EXPECT_NEAR (e.state.table[(size_t) x], x / 511.0f, 1e-6f) << x;

    // The quadratic law reads the handle at its whole step, 255: the parabola through (0, 0), (255, 0.5)
    // and (511, 1), within 0.1 % of the straight line.
    e.state.expMode = false;
    e.write (true);
    EXPECT_FLOAT_EQ (e.state.table[255], 0.5f);
    for (int x : { 1, 100, 400, 510 })
        EXPECT_NEAR (e.state.table[(size_t) x], x / 511.0f, 1e-3f) << x;
}

TEST (DrawModel, PixelsAndCurveUnits)
{
    constexpr int w = 640, h = 160;
    const std::pair<Point<float>, Point<float>> toCurve[] = {
        { { 320, 80 }, { 255.5f, 0.5f } },
        { { 0, 160 }, { 0, 0 } },
        { { -10, 200 }, { 0, 0 } },     // outside the view: clamped to it
        { { 700, -5 }, { 511, 1 } },
    };
    for (const auto& [pixel, curve] : toCurve)
        EXPECT_EQ (pixelToCurve (pixel, w, h), curve) << pixel.toString();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<Point<float>, Point<float>> toPixel[] = {
        { { 255.5f, 0.5f }, { 320, 80 } },
        { { 511, 1 }, { 640, 0 } },
        { { 1e30f, nan }, { 640, 160 } },   // x held to 511, y to 0
        { { -5, 2 }, { 0, 0 } },
    };
    for (const auto& [curve, pixel] : toPixel)
        EXPECT_EQ (curveToPixel (curve, w, h), pixel) << curve.toString();
}

TEST (DrawModel, PressGrabsPointWithinFiveStepsElseTheSegmentUnderIt)
{
    // 511 x 100: one pixel per table step.
    struct Case { float x; int point; int segment; };
    const Case cases[] = {
        { 3, 0, -1 }, { 133, 1, -1 }, { 123, 1, -1 }, { 134, -1, 1 }, { 300, -1, 2 },
        { 511, 4, -1 }, { 700, 4, -1 },   // beyond the view: clamped to it
    };
    for (const auto& c : cases)
    {
        Editor e;
        const auto g = press (e.state, { c.x, 50 }, 511, 100, false);
        EXPECT_EQ (g.point, c.point) << c.x;
        EXPECT_EQ (g.pointHit, c.point >= 0) << c.x;
        EXPECT_EQ (g.segment, c.segment) << c.x;
    }

    // A press past the last point's x grabs the last segment, never one past the end.
    Editor e;
    EXPECT_EQ (segmentAt (e.state, 600), 3);
    EXPECT_EQ (segmentAt (e.state, 0), -1);

    // Two points on one x: the first in order wins.
    DrawState square = shape (5, true);
    EXPECT_EQ (press (square, { 256, 50 }, 511, 100, false).point, 1);
}

TEST (DrawModel, PointDragStaysBetweenItsNeighbours)
{
    Editor e;
    const auto g = press (e.state, { 128, 0 }, 511, 100, false);
    ASSERT_EQ (g.point, 1);

    EXPECT_EQ (drag (e.state, g, { -50, 20 }, 511, 100), DragEdit::point);
    EXPECT_EQ (e.state.points[1], Point<float> (1, 0.8f));   // first point's x + 1
    drag (e.state, g, { 600, 120 }, 511, 100);
    EXPECT_EQ (e.state.points[1], Point<float> (255, 0));    // next point's x - 1, y clamped

    // The first and last points keep their x.
    for (int end : { 0, 4 })
    {
        Editor f;
        const float x = end == 0 ? 0.0f : 511.0f;
        const auto grab = press (f.state, { x, 50 }, 511, 100, false);
        ASSERT_EQ (grab.point, end);
        drag (f.state, grab, { 250, 25 }, 511, 100);
        EXPECT_EQ (f.state.points[end], Point<float> (x, 0.75f));
    }
}

// A point dragged under the power law: its segments keep their curvatures (-0.1 and 0.1), so each
// handle sits at y0 + (0.5 - 2c)(y1 - y0): 0.5 + 0.7 * 0.125 and 0.625 + 0.3 * (0.5 - 0.625), both 0.5875.
TEST (DrawModel, DraggedPointTextsUnderThePowerLaw)
{
    Editor e;
    e.state.expMode = true;
    e.write (true);

    const auto g = press (e.state, { 128, 0 }, 511, 100, false);
    ASSERT_EQ (drag (e.state, g, { 200, 37.5f }, 511, 100), DragEdit::point);
    e.write (false);

    EXPECT_EQ (pointsText (e.state), "0,0.5;200,0.625;256,0.5;384,0;511,0.5;");
    EXPECT_EQ (curveText (e.state), "EXP;100,0.587;228,0.587;320,0.15;448,0.15;");
}

// Under the quadratic law the moved handles take the value of the curve rendered before the move:
// the default parabolas at x 319 (through (256, 0.5), (320, 0.15), (384, 0)) and x 447 (through
// (384, 0), (448, 0.15), (511, 0.5)): 0.5 * 65/8192 + 0.15 * 4095/4096 = 0.15393 and 0.15 - 0.5/127 = 0.14606.
TEST (DrawModel, DraggedPointTextsUnderTheQuadraticLaw)
{
    Editor e;
    ASSERT_FALSE (e.state.expMode);

    // 2044 pixels for 511 steps: pointer x 1535 is x 383.75; y 1 of 3 pixels is 2/3.
    const auto g = press (e.state, { 1536, 3 }, 2044, 3, false);
    ASSERT_EQ (g.point, 3);
    drag (e.state, g, { 1535, 1 }, 2044, 3);
    e.write (false);

    EXPECT_EQ (pointsText (e.state), "0,0.5;128,1;256,0.5;383.7,0.666;511,0.5;");
    EXPECT_EQ (curveText (e.state), "POL;64,0.85;192,0.85;319.8,0.153;447.3,0.146;");
}

TEST (DrawModel, SegmentDragMovesItsHandleFromWherePressed)
{
    Editor e;
    const auto g = press (e.state, { 300, 50.4f }, 511, 100, false);
    ASSERT_EQ (g.segment, 2);
    EXPECT_FLOAT_EQ (g.handleStartY, 0.15f);

    EXPECT_EQ (drag (e.state, g, { 310, 30 }, 511, 100), DragEdit::segment);
    EXPECT_EQ (curveText (e.state), "POL;64,0.85;192,0.85;320,0.35;448,0.15;");   // 0.15 + (50 - 30) / 100
    drag (e.state, g, { 310, -500 }, 511, 100);
    EXPECT_EQ (e.state.handles[2], Point<float> (320, 1));

    Editor shifted;
    press (shifted.state, { 300, 50 }, 511, 100, true);
    EXPECT_EQ (shifted.state.handles[2], Point<float> (320, 0.25f));   // (0.5 + 0) / 2
}

// A grab from an earlier press must not reach into a curve that has since lost that segment.
TEST (DrawModel, StaleGrabIsIgnored)
{
    Editor e;
    const auto segmentGrab = press (e.state, { 450, 50 }, 511, 100, false);
    const auto pointGrab = press (e.state, { 384, 50 }, 511, 100, false);
    ASSERT_EQ (segmentGrab.segment, 3);
    ASSERT_EQ (pointGrab.point, 3);

    reset (e.state);   // an undo or a reset in between: one segment, two points
    const auto before = curveText (e.state) + pointsText (e.state);
    EXPECT_EQ (drag (e.state, segmentGrab, { 450, 10 }, 511, 100), DragEdit::none);
    EXPECT_EQ (drag (e.state, pointGrab, { 450, 10 }, 511, 100), DragEdit::none);
    EXPECT_EQ (curveText (e.state) + pointsText (e.state), before);
}

TEST (DrawModel, DoubleClickRemovesAnInnerPointThatDidNotMove)
{
    Editor e;
    EXPECT_TRUE (doubleClick (e.state, { 128, 0 }, { 128, 0 }, 511, 100));
    EXPECT_EQ (pointsText (e.state), "0,0.5;256,0.5;384,0;511,0.5;");
    EXPECT_EQ (curveText (e.state), "POL;128,0.5;320,0.15;448,0.15;");   // merged segment centred

    EXPECT_FALSE (doubleClick (e.state, { 256, 50 }, { 257, 50 }, 511, 100));   // moved between press and release
    EXPECT_FALSE (doubleClick (e.state, { 0, 50 }, { 0, 50 }, 511, 100));       // first
    EXPECT_FALSE (doubleClick (e.state, { 511, 50 }, { 511, 50 }, 511, 100));   // last
    EXPECT_EQ (e.state.points.size(), 4);
}

TEST (DrawModel, DoubleClickInsertsAPointWithHandles)
{
    // Between (256, 0.5) and (384, 0): the old handle (320, 0.15) is off the old segment's middle
    // (0.25), so the right half keeps its height; the left half is centred.
    Editor e;
    EXPECT_TRUE (doubleClick (e.state, { 300, 40 }, { 300, 40 }, 511, 100));
    EXPECT_EQ (pointsText (e.state), "0,0.5;128,1;256,0.5;300,0.6;384,0;511,0.5;");
    EXPECT_EQ (curveText (e.state), "POL;64,0.85;192,0.85;278,0.55;342,0.15;448,0.15;");

    // On a straight ramp the old handle was centred, so both halves are.
    DrawState ramp = shape (6, true);
    EXPECT_TRUE (doubleClick (ramp, { 300, 50 }, { 300, 50 }, 511, 100));
    EXPECT_EQ (curveText (ramp), "EXP;150,0.25;405.5,0.75;");
}

// A loaded curve need not start at x 0. Left of its first point no segment lies, so a double click there
// (x 20 of a view 511 wide is x 20 of the curve, 80 steps from the point) changes nothing.
TEST (DrawModel, DoubleClickLeftOfALoadedCurvesFirstPointChangesNothing)
{
    Editor e;
    loadFromSource (e.state, e.source, "100,0.5;511,0.5;", "POL;305.5,0.5;");
    ASSERT_EQ (e.state.points.size(), 2);

    EXPECT_FALSE (doubleClick (e.state, { 20, 50 }, { 20, 50 }, 511, 100));
    EXPECT_EQ (pointsText (e.state), "100,0.5;511,0.5;");
    EXPECT_EQ (curveText (e.state), "POL;305.5,0.5;");
}

TEST (DrawModel, ResetKeepsTheLaw)
{
    DrawState s = shape (7, false);
    reset (s);
    EXPECT_EQ (pointsText (s), "0,0.5;511,0.5;");
    EXPECT_EQ (curveText (s), "POL;255.5,0.5;");
}

TEST (DrawModel, Readout)
{
    const std::tuple<Point<int>, int, int, const char*> cases[] = {
        { { 100, 50 }, 200, 100, "[X: 0.50]   [Y: 0.00]" },
        { { 0, 100 }, 200, 100, "[X: 0.00]   [Y: -1.00]" },
        { { 250, -10 }, 200, 100, "[X: 1.00]   [Y: 1.00]" },   // outside: clamped to the view
        { { 50, 75 }, 200, 100, "[X: 0.25]   [Y: -0.50]" },
        { { 5, 5 }, 0, 0, "[X: 0.00]   [Y: 0.00]" },
    };
    for (const auto& [pointer, w, h, text] : cases)
        EXPECT_EQ (readoutText (pointer, w, h), text);
}

TEST (DrawModel, PlayheadReadsWithinTheTable)
{
    DrawState s;
    for (size_t i = 0; i < s.table.size(); ++i)
        s.table[i] = (float) i / 511.0f;

    // w 512, h 100: phase p reads entry trunc(512 p) at pixel trunc(512 p).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double phase; float x; float value; };
    const Case cases[] = {
        { 0.5, 256, 256 / 511.0f }, { 0.0, 0, 0 }, { 1.0, 512, 1 },
        { -0.25, 0, 0 },   // a negative phase (negative host position) stays on the first entry
        { 1e30, 512, 1 }, { nan, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto p = playhead (s, c.phase, 0.7, 512, 100);
        EXPECT_EQ (p.dot.x, c.x) << c.phase;
        EXPECT_NEAR (p.dot.y, 100.0f - c.value * 100.0f, 1e-4f) << c.phase;
    }

    const auto full = playhead (s, 1.0, 0.7, 512, 100);
    EXPECT_EQ (full.centre, Point<float> (256, 50));
    EXPECT_FLOAT_EQ (full.arcDiameter, 100.0f);
    EXPECT_TRUE (full.upperHalf);
    const float pi = juce::MathConstants<float>::pi;
    EXPECT_FLOAT_EQ (full.arcStart(), 1.5f * pi);
    EXPECT_FLOAT_EQ (full.arcEnd(), 2.5f * pi);
    const auto middle = playhead (s, 255.5 / 512.0, 0.2, 512, 100);   // entry 255, just under 0.5
    EXPECT_FLOAT_EQ (middle.arcDiameter, 1.0f);
    EXPECT_FALSE (middle.upperHalf);
    EXPECT_FLOAT_EQ (middle.arcStart(), 0.5f * pi);
    EXPECT_FLOAT_EQ (middle.arcEnd(), 1.5f * pi);
}

TEST (DrawModel, GridLines)
{
    const auto lines = gridLines (800, 100);
    EXPECT_FLOAT_EQ (lines[0].x, 100.0f);
    EXPECT_FLOAT_EQ (lines[0].top, 10.0f);
    EXPECT_FLOAT_EQ (lines[0].bottom, 85.0f);
    EXPECT_EQ (lines[0].alpha, 0x1A);
    EXPECT_FLOAT_EQ (lines[1].x, 200.0f);
    EXPECT_FLOAT_EQ (lines[1].top, 5.0f);
    EXPECT_FLOAT_EQ (lines[1].bottom, 90.0f);
    EXPECT_EQ (lines[1].alpha, 0x33);
    EXPECT_FLOAT_EQ (lines[6].x, 700.0f);
    EXPECT_EQ (lines[6].alpha, 0x1A);
}

TEST (DrawModel, HandleMarkersSkipHandlesOutsideTheTable)
{
    DrawState s;
    s.table.fill (0.25f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Point<float> h : { Point<float> (600, 0.5f), Point<float> (nan, 0.5f), Point<float> (-1, 0.5f),
                                  Point<float> (100, -0.1f), Point<float> (1e30f, 0.5f), Point<float> (100, 0.5f),
                                  Point<float> (511, 0.9f) })
        s.handles.add (h);

    // 1022 x 100: two pixels per step; the markers sit on the curve (0.25), not at the handle's y.
    auto markers = handleMarkers (s, 1022, 100, 219.0f);
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (markers[0].centre, Point<float> (200, 75));
    EXPECT_TRUE (markers[0].ring);   // pointer 19 pixels away
    EXPECT_EQ (markers[1].centre, Point<float> (1022, 75));
    EXPECT_FALSE (markers[1].ring);

    EXPECT_FALSE (handleMarkers (s, 1022, 100, 220.0f)[0].ring);
    EXPECT_FALSE (handleMarkers (s, 1022, 100, std::nullopt)[0].ring);
}

TEST (DrawModel, PointMarkersAndOutline)
{
    Editor e;
    const auto markers = pointMarkers (e.state, 511, 100);
    ASSERT_EQ (markers.size(), 5u);
    EXPECT_EQ (markers[0].centre, Point<int> (0, 50));
    EXPECT_TRUE (markers[0].onBorder);
    EXPECT_EQ (markers[1].centre, Point<int> (128, 0));
    EXPECT_TRUE (markers[1].onBorder);
    EXPECT_EQ (markers[2].centre, Point<int> (256, 50));
    EXPECT_FALSE (markers[2].onBorder);

    const auto outline = curveOutline (e.state, 511, 100);
    ASSERT_EQ (outline.size(), 512u);
    EXPECT_EQ (outline[0], Point<float> (0, 50));
    EXPECT_EQ (outline[128], Point<float> (128, 0));   // the peak of the default curve

    DrawState one;
    one.points.add ({ 0, 0.5f });
    EXPECT_TRUE (curveOutline (one, 511, 100).empty());
}

// Texts a project or preset may carry: every position the editor computes stays on the view and every
// table read stays within the table.
TEST (DrawModelHostile, OutsideTextsStayWithinBounds)
{
    const std::pair<const char*, const char*> texts[] = {
        { "0,0.5;1e30,nan;600,1;inf,0.2;-5,2;511,0.5;", "POL;1e30,1e30;nan,nan;-7,0.5;700,0.5;" },
        { "-1e30,0;nan,nan;1e38,1;", "EXP;1e38,0.5;" },
        { "300,0.5;", "junk" },
        { "", "" },
    };
    constexpr int w = 640, h = 157;

    for (const auto& [pointsIn, curveIn] : texts)
    {
        VRX_LFO source ("1", true, 0.0, 0);
        DrawState s;
        loadFromSource (s, source, pointsIn, curveIn);

        for (const auto& m : pointMarkers (s, w, h))
        {
            EXPECT_TRUE (m.centre.x >= 0 && m.centre.x <= w && m.centre.y >= 0 && m.centre.y <= h) << pointsIn;
        }
        for (const auto& m : handleMarkers (s, w, h, 300.0f))
        {
            EXPECT_TRUE (m.centre.x >= 0 && m.centre.x <= w && m.centre.y >= 0 && m.centre.y <= h) << curveIn;
        }
        for (const auto& p : curveOutline (s, w, h))
        {
            EXPECT_TRUE (p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) << pointsIn;
        }

        // Every gesture on such a curve, then the write.
        for (const float x : { 0.0f, 3.0f, 200.0f, 320.0f, 639.0f, 640.0f, 900.0f, -20.0f })
        {
            const auto g = press (s, { x, 60 }, w, h, true);
            drag (s, g, { x + 40, 10 }, w, h);
            drag (s, g, { -1e6f, 1e6f }, w, h);
            doubleClick (s, { x, 60 }, { x, 60 }, w, h);
            renderIntoSource (s, source, x > 300);
        }
        for (int i = -1; i <= s.points.size() + 1; ++i)
            updateCurvePointTable (s, i, false);

        for (const auto& hd : s.handles)
            if (std::isfinite (hd.y))
            {
                EXPECT_TRUE (hd.y >= 0.0f && hd.y <= 1.0f);
            }
        for (int i = 0; i < tableSize; ++i)
        {
            EXPECT_TRUE (s.table[(size_t) i] >= 0.0f && s.table[(size_t) i] <= 1.0f);
        }

        const auto p = playhead (s, -3.5, std::numeric_limits<double>::infinity(), w, h);
        EXPECT_TRUE (p.dot.x >= 0 && p.dot.x <= w && p.dot.y >= 0 && p.dot.y <= h);
        EXPECT_TRUE (p.arcDiameter >= 1.0f && p.arcDiameter <= (float) h);
    }
}
