#include "ui/controls/Oscilloscope.h"
#include "ui/support/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Ring = Oscilloscope::SharedRing;

// A heap ring of exactly the ring's size, so that a read past its end is caught by AddressSanitizer.
struct HeapRing
{
    Ring frames {};
    Oscilloscope::Ring plain {};   // the same samples, as the scope copies them to draw
    const Ring* get() const { return &frames; }
};

std::unique_ptr<HeapRing> makeRing (std::function<float (int, int)> sample)
{
    auto ring = std::make_unique<HeapRing>();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < Oscilloscope::ringFrames; ++i)
            ring->frames[ch][i] = ring->plain[ch][i] = sample (ch, i);
    return ring;
}

// Both channels the same sine of 128 frames at half scale: XY draws the anti-diagonal x + y = h from
// (150, 50) to (50, 150) in a 200 x 200 scope; the time trace is y = 100 + 50 sin(2 pi i / 128).
float sine (int, int i) { return 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 128.0f); }

bool isTrace (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 120; }

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    return points;
}
} // namespace

TEST (Oscilloscope, ClickSwitchesBetweenXYFigureAndTimeTrace)
{
    auto ring = makeRing (sine);
    Oscilloscope scope (ring->get());
    scope.setSize (200, 200);
    EXPECT_TRUE (scope.isXYMode());

    auto image = uitest::snapshot (scope, "scope-xy-sine");
    EXPECT_TRUE (isTrace (uitest::pixelAt (image, 90, 110))) << "on the anti-diagonal";
    EXPECT_FALSE (isTrace (uitest::pixelAt (image, 90, 52)));

    uitest::click (scope, { 100, 100 });
    EXPECT_FALSE (scope.isXYMode());
    scope.timerCallback();
    image = uitest::snapshot (scope, "scope-time-sine");
    // At x = 90 the sine is at 100 + 50 sin(2 pi 90 / 128) = 52.2.
    EXPECT_TRUE (isTrace (uitest::pixelAt (image, 90, 52)));
    EXPECT_FALSE (isTrace (uitest::pixelAt (image, 90, 110)));

    uitest::click (scope, { 40, 160 });
    EXPECT_TRUE (scope.isXYMode());
    scope.timerCallback();
    image = uitest::snapshot (scope, "scope-xy-again");
    EXPECT_TRUE (isTrace (uitest::pixelAt (image, 90, 110)));
}

TEST (Oscilloscope, TimerRepaintsOnlyANewFrameOrMode)
{
    auto ring = makeRing (sine);
    Oscilloscope scope (ring->get());
    scope.setSize (200, 200);
    EXPECT_TRUE (scope.frameChanged()) << "never painted";
    uitest::snapshot (scope, "scope-timer");
    EXPECT_FALSE (scope.frameChanged());

    ring->frames[1][300] = 0.25f; // the engine wrote one sample
    EXPECT_TRUE (scope.frameChanged());
    uitest::snapshot (scope, "scope-timer");
    EXPECT_FALSE (scope.frameChanged());

    uitest::click (scope, { 100, 100 });
    EXPECT_TRUE (scope.frameChanged());
}

TEST (Oscilloscope, FaceGridCrossAndBezel)
{
    auto ring = makeRing ([] (int, int) { return 0.0f; });
    Oscilloscope scope (ring->get());
    scope.setSize (200, 200);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = uitest::snapshot (scope, "scope-face-x" + juce::String ((int) scale), scale);
        EXPECT_EQ (image.getWidth(), (int) (200 * scale));
        // Corners, outside the circle: the background colour, opaque.
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 0, 0, scale), Palette::backgroundColour));
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 199, 199, scale), Palette::backgroundColour));
        // The bezel: a ring of the panel colour along the circle's edge.
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 90, 4, scale), Palette::panelColour));
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 196, 100, scale), Palette::panelColour));
        // Centre cross: a 1-pixel black line on x = 100, half in each of the columns beside it at scale 1.
        EXPECT_LT (uitest::pixelAt (image, 100, 60, scale).getBrightness(),
                   0.6f * uitest::pixelAt (image, 110, 60, scale).getBrightness());
        // Grid line x = 25 (black at a quarter alpha) darkens the face next to it.
        const auto onGrid = uitest::pixelAt (image, 25, 60, scale), offGrid = uitest::pixelAt (image, 37, 60, scale);
        EXPECT_LT (onGrid.getBrightness(), offGrid.getBrightness());
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255) << "opaque";
    }
}

TEST (Oscilloscope, TraceOutsideTheCircleIsClipped)
{
    // Left at 0.9 over time: the line y = 190 crosses the circle only between x = 56.4 and 143.6.
    auto ring = makeRing ([] (int, int) { return 0.9f; });
    Oscilloscope scope (ring->get());
    scope.setSize (200, 200);
    uitest::click (scope, { 100, 100 });
    const auto image = uitest::snapshot (scope, "scope-time-clipped");
    EXPECT_FALSE (isTrace (uitest::pixelAt (image, 20, 190)));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 20, 190), Palette::backgroundColour));
    EXPECT_FALSE (isTrace (uitest::pixelAt (image, 180, 190)));
}

namespace
{
struct TraceCase
{
    const char* name;
    float left, right; // every frame
    bool xy;
    juce::Point<float> start, point0, point511;
};
class ScopeTrace : public ::testing::TestWithParam<TraceCase> {};
} // namespace

// In a 600 x 200 scope (w = 600, h = 200, wide enough for the whole time trace): XY point = (h - (R + 1) h / 2, (L + 1) h / 2), time point = (i, (L + 1) h / 2).
INSTANTIATE_TEST_SUITE_P (
    Cases, ScopeTrace,
    ::testing::Values (TraceCase { "silentXYIsOnePoint", 0.0f, 0.0f, true, { 300, 100 }, { 100, 100 }, { 100, 100 } },
                       TraceCase { "silentTimeIsAFlatLine", 0.0f, 0.0f, false, { 0, 100 }, { 0, 100 }, { 511, 100 } },
                       TraceCase { "xyLeftUpRightDown", 1.0f, -1.0f, true, { 300, 100 }, { 200, 200 }, { 200, 200 } },
                       TraceCase { "xyLeftDownRightUp", -1.0f, 1.0f, true, { 300, 100 }, { 0, 0 }, { 0, 0 } },
                       TraceCase { "timeHalfScale", 0.5f, -0.25f, false, { 0, 100 }, { 0, 150 }, { 511, 150 } },
                       TraceCase { "hugeValuesAreHeldAtTheLimit", 1.0e30f, -1.0e30f, true, { 300, 100 }, { 900, 900 }, { 900, 900 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_P (ScopeTrace, MapsRingFramesToPoints)
{
    const auto& c = GetParam();
    auto ring = makeRing ([&c] (int ch, int) { return ch == 0 ? c.left : c.right; });
    juce::Path path;
    Oscilloscope::buildTrace (path, ring->plain, c.xy, 600.0f, 200.0f);
    const auto points = pointsOf (path);
    ASSERT_EQ (points.size(), 513u);
    EXPECT_EQ (points[0], c.start);
    EXPECT_EQ (points[1], c.point0);
    EXPECT_EQ (points[512], c.point511);
}

TEST (ScopeTrace, NarrowScopeStopsTheTimeTracePastItsEdge)
{
    // Leaving out frames past the edge changes no pixel, even for a jagged trace whose mitred joints reach
    // furthest.
    juce::Random random (7);
    auto noisy = makeRing ([&random] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });
    auto draw = [&noisy] (float traceWidth) {
        juce::Image image (juce::Image::RGB, 200, 200, true);
        juce::Graphics g (image);
        juce::Path trace;
        Oscilloscope::buildTrace (trace, noisy->plain, false, traceWidth, 200.0f);
        g.setColour (juce::Colours::white);
        g.strokePath (trace, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return image;
    };
    const auto trimmed = draw (200.0f), whole = draw (1000.0f);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (trimmed.getPixelAt (x, y), whole.getPixelAt (x, y)) << x << "," << y;

    // The start point, then frames 0 to 208: the first at or beyond 200 + 8.
    auto ring = makeRing (sine);
    juce::Path path;
    Oscilloscope::buildTrace (path, ring->plain, false, 200.0f, 200.0f);
    const auto points = pointsOf (path);
    ASSERT_EQ (points.size(), 210u);
    EXPECT_EQ (points.back().x, 208.0f);

    // The XY figure keeps every frame whatever the width.
    Oscilloscope::buildTrace (path, ring->plain, true, 50.0f, 200.0f);
    EXPECT_EQ (pointsOf (path).size(), 513u);
}

TEST (ScopeTrace, NonNumericSamplesAreLeftOut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto ring = makeRing ([&] (int ch, int i) {
        if (ch == 0 && i == 7)
            return nan;
        if (ch == 1 && i == 9)
            return inf;
        return 0.0f;
    });
    juce::Path path;
    Oscilloscope::buildTrace (path, ring->plain, false, 600.0f, 200.0f);
    auto points = pointsOf (path);
    EXPECT_EQ (points.size(), 512u) << "time trace: only the left NaN is left out";
    EXPECT_EQ (points[7], juce::Point<float> (6, 100));
    EXPECT_EQ (points[8], juce::Point<float> (8, 100));

    Oscilloscope::buildTrace (path, ring->plain, true, 200.0f, 200.0f);
    EXPECT_EQ (pointsOf (path).size(), 511u) << "XY: the left NaN and the right infinity";
}

// The scope reads the ring in storage order and never the engine's write index: whatever the index holds,
// the same frame draws the same picture, and nothing outside the two rows is read.
TEST (OscilloscopeHostile, WriteIndexAtTheEdgeOrOutOfRangeAndBrokenSamplesStayInsideTheRing)
{
    auto vmeter = std::make_unique<Vmeter>();
    for (int i = 0; i < Oscilloscope::ringFrames; ++i)
        vmeter->scopeBuffer[0][i] = vmeter->scopeBuffer[1][i] = sine (0, i);
    Oscilloscope scope (&vmeter->scopeBuffer);
    scope.setSize (200, 200);

    vmeter->scopeWriteIndex = 0;
    const auto reference = uitest::snapshot (scope, "scope-hostile-index-0");
    for (std::uint64_t index : { std::uint64_t (511), std::uint64_t (512), std::numeric_limits<std::uint64_t>::max() })
    {
        vmeter->scopeWriteIndex = index;
        scope.timerCallback();
        const auto image = uitest::snapshot (scope, "scope-hostile-index");
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 200; x += 7)
                ASSERT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << index << " at " << x << "," << y;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float broken[] = { nan, inf, -inf, 1.0e30f, -1.0e30f, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), -0.0f };
    auto ring = makeRing ([&] (int ch, int i) { return broken[(size_t) (i * 3 + ch) % std::size (broken)]; });
    Oscilloscope hostile (ring->get());
    hostile.setSize (200, 200);
    for (bool xy : { true, false })
    {
        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = uitest::snapshot (hostile, "scope-hostile-samples", scale);
            EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 0, 0, scale), Palette::backgroundColour));
            EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 90, 4, scale), Palette::panelColour));
        }
        if (xy)
            uitest::click (hostile, { 100, 100 });
    }

    Oscilloscope empty (nullptr);
    empty.setSize (50, 50);
    empty.timerCallback();
    EXPECT_TRUE (uitest::near (uitest::pixelAt (uitest::snapshot (empty, "scope-no-ring"), 0, 0), Palette::backgroundColour));
}

TEST (Oscilloscope, PaletteChangeShowsOnTheNextPaint)
{
    uitest::PaletteRestorer restore;
    auto ring = makeRing (sine);
    Oscilloscope scope (ring->get());
    scope.setSize (200, 200);
    uitest::snapshot (scope, "scope-palette-before");

    Palette::backgroundColour = juce::Colour (0xFF102040);
    Palette::panelColour = juce::Colour (0xFF808000);
    Palette::scopeColour = juce::Colour (0xFF00FF00);
    const auto image = uitest::snapshot (scope, "scope-palette-after");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 0, 0), juce::Colour (0xFF102040)));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 90, 4), juce::Colour (0xFF808000)));
    const auto onTrace = uitest::pixelAt (image, 90, 110);
    EXPECT_GT (onTrace.getGreen(), 200) << onTrace.toDisplayString (true);
    EXPECT_LT (onTrace.getRed(), 60);
}
