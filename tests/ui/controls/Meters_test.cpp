/*
 * Checks the level meters, the lamp and the indicator in two ways: it calls their pure mapping
 * helpers, and it renders components with uitest::snapshot and samples pixels with uitest::pixelAt
 * at the same scale, so positions stay in component coordinates. VerticalGradientMeter takes a
 * callback that returns the level in dB and reads it when it paints or refreshes. VMeters lays out
 * a left and a right meter, and reads their levels from a Vmeter object or from none. AnalogLed
 * maps a value to an alpha, and AnalogInd places a dot in a slot. Tests that change Palette
 * globals build a PaletteRestorer first.
 */
#include "engine/VMeter.h"
#include "ui/controls/Meters.h"
#include "ui/support/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Expected empty-area colour, compared with uitest::near; the primary colour is what a full LED
// and the indicator dot show.
const juce::Colour background (0xFF292D2F); // the palette's start values
const juce::Colour primary (0xFFFC373F);

struct ScaleCase
{
    // Level in dB passed to barHeight.
    float db;
    // Meter height in pixels.
    int height;
    // Expected bar height, which can be negative: -100 dB over 66 gives (-100 + 60) × 66 / 66 =
    // -40, so barHeight itself does not clamp.
    float expected;
};
class MeterScale : public ::testing::TestWithParam<ScaleCase> {};
} // namespace

// (dB + 60) * H / 66: empty at -60 dB, the whole height at +6 dB.
INSTANTIATE_TEST_SUITE_P (Cases, MeterScale,
                          ::testing::Values (ScaleCase { -60.0f, 66, 0.0f }, ScaleCase { 6.0f, 66, 66.0f },
                                             ScaleCase { 0.0f, 66, 60.0f }, ScaleCase { -27.0f, 66, 33.0f },
                                             ScaleCase { -100.0f, 66, -40.0f }, ScaleCase { 0.0f, 132, 120.0f },
                                             ScaleCase { -3.0f, 200, 172.72727f }));

TEST_P (MeterScale, MapsMinus60To6DbOverTheHeight)
{
    const auto& c = GetParam();
    // The 1e-3 tolerance covers float rounding in cases like -3 dB over 200: 57 × 200 / 66 =
    // 172.727...
    EXPECT_NEAR (Gui::VerticalGradientMeter::barHeight (c.db, c.height), c.expected, 1.0e-3f);
}

namespace
{
struct BarCase
{
    const char* name;
    float db;
    // Worked for -27 dB: 33 × 72 / 66 = 36 rows up from 69 puts the top at 33, so row 31 must be
    // background and row 34 bar; rows 32 and 33 are not checked.
    int lastEmptyRow, firstBarRow; // in a 16 x 72 meter; -1 for none
};
class MeterBar : public ::testing::TestWithParam<BarCase> {};
} // namespace

// Inner area rows 3 to 68 (66 rows); the bar is (dB + 60) * 72 / 66 high, at most 66.
INSTANTIATE_TEST_SUITE_P (Cases, MeterBar,
                          ::testing::Values (BarCase { "silence", -100.0f, 68, -1 },
                                             BarCase { "minus60", -60.0f, 68, -1 },
                                             BarCase { "minus27", -27.0f, 31, 34 }, // 36 rows: top at 33
                                             BarCase { "zeroDb", 0.0f, -1, 5 },     // 65.45 rows: top at 3.55
                                             BarCase { "plus6", 6.0f, -1, 3 }),     // limited to the inner 66
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_P (MeterBar, FillsFromTheBottomUpToTheLevel)
{
    const auto& c = GetParam();
    // The lambda captures the case's level by value, so every paint reads the same constant dB.
    Gui::VerticalGradientMeter meter ([db = c.db] { return db; });
    meter.setSize (16, 72);
    // Rendered at scale 2; pixelAt takes the same scale so rows and columns are read in component
    // coordinates.
    const auto image = uitest::snapshot (meter, juce::String ("meter-") + c.name, 2.0f);

    // -1 means no such row: silence and -60 dB have no bar, while 0 and +6 dB leave no empty row
    // inside the frame.
    if (c.lastEmptyRow >= 0)
    {
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, c.lastEmptyRow, 2.0f), background));
    }
    if (c.firstBarRow >= 0)
    {
        // Tolerance 10 makes this fail for anything close to the background, not only an exact
        // match.
        EXPECT_FALSE (uitest::near (uitest::pixelAt (image, 8, c.firstBarRow, 2.0f), background, 10));
        // Bottom row: 4.9 % of the way from the panel colour (0x333739) to whitesmoke (0xF5F5F5).
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 68, 2.0f), juce::Colour (70, 73, 75), 6))
            << uitest::pixelAt (image, 8, 68, 2.0f).toDisplayString (true);
    }
    // The three-pixel frame around the inner area stays empty.
    EXPECT_EQ (uitest::pixelAt (image, 1, 40, 2.0f).getAlpha(), 0);
    EXPECT_EQ (uitest::pixelAt (image, 14, 40, 2.0f).getAlpha(), 0);
    // Row 70 lies below the inner area's last row, 68.
    EXPECT_EQ (uitest::pixelAt (image, 8, 70, 2.0f).getAlpha(), 0);
}

TEST (MeterBar, MiddleOfTheHeightIsTheSecondaryColour)
{
    // +6 dB fills the whole inner area, so every inner row shows the gradient.
    Gui::VerticalGradientMeter meter ([] { return 6.0f; });
    meter.setSize (16, 72);
    const auto image = uitest::snapshot (meter, "meter-gradient");
    // Pixel row 35 is centred at 35.5, 0.493 of the way up: almost all whitesmoke.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 35), juce::Colour (243, 243, 243), 6))
        << uitest::pixelAt (image, 8, 35).toDisplayString (true);
    // Row 4, 0.9375 of the way up: seven eighths of the scope colour.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 4), juce::Colour (251, 79, 86), 6))
        << uitest::pixelAt (image, 8, 4).toDisplayString (true);
}

TEST (MeterBar, PaletteChangeShowsOnTheNextPaint)
{
    // The restorer is built before the Palette globals are assigned below.
    uitest::PaletteRestorer restore;
    float level = -100.0f;
    Gui::VerticalGradientMeter meter ([&level] { return level; });
    meter.setSize (16, 72);
    // This first paint uses the old palette, so the next snapshot shows whether the new colours
    // are read at paint time.
    uitest::snapshot (meter, "meter-palette-before");

    Palette::backgroundColour = juce::Colour (0xFF000080);
    Palette::scopeColour = juce::Colour (0xFF00FF00);
    auto image = uitest::snapshot (meter, "meter-palette-empty-after");
    // At -100 dB the bar is empty, so row 10 shows only the new background.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 10), juce::Colour (0xFF000080)));

    // The level reaches the meter through the reference capture; no setter is involved.
    level = 6.0f;
    image = uitest::snapshot (meter, "meter-palette-full-after");
    // Row 4: seven eighths green, one eighth whitesmoke.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 4), juce::Colour (31, 254, 31), 6))
        << uitest::pixelAt (image, 8, 4).toDisplayString (true);
}

TEST (MeterBar, RefreshRepaintsOnlyWhenTheBarMoves)
{
    float level = -27.0f;
    Gui::VerticalGradientMeter meter ([&level] { return level; });
    meter.setSize (16, 72);
    // Each refresh result is judged against the bar as last painted by a snapshot; before any
    // paint it reports true.
    EXPECT_TRUE (meter.refresh()) << "never painted";
    uitest::snapshot (meter, "meter-refresh");
    EXPECT_FALSE (meter.refresh());
    level = -26.8f; // 0.22 px higher (72 / 66 px per dB)
    // A move of 0.2 dB is 0.2 × 72 / 66 ≈ 0.22 px, too small to repaint, while 0.5 dB (≈ 0.55 px)
    // is enough.
    EXPECT_FALSE (meter.refresh());
    level = -26.5f; // 0.55 px
    EXPECT_TRUE (meter.refresh());
    level = -100.0f;
    EXPECT_TRUE (meter.refresh());
    uitest::snapshot (meter, "meter-refresh");
    level = -70.0f; // still empty
    // -100 and -70 dB both lie below -60 and draw the same empty bar, so no repaint is needed.
    EXPECT_FALSE (meter.refresh());
}

namespace
{
struct PairCase
{
    // Worked for W = 20, H = 50: left at 10 - 16 = -6 with width 16, right at 10 with width min(20
    // - 16, 16) = 4, both 40 high; for H = 8 the expected height is 0.
    int w, h;
    juce::Rectangle<int> left, right;
};
class MeterPairLayout : public ::testing::TestWithParam<PairCase> {};
} // namespace

// Left at (W/2 - 16, 5, min(W, 16), H - 10); right at (W/2, 5, min(W - min(W, 16), 16), H - 10).
INSTANTIATE_TEST_SUITE_P (Cases, MeterPairLayout,
                          ::testing::Values (PairCase { 60, 100, { 14, 5, 16, 90 }, { 30, 5, 16, 90 } },
                                             PairCase { 40, 92, { 4, 5, 16, 82 }, { 20, 5, 16, 82 } },
                                             PairCase { 20, 50, { -6, 5, 16, 40 }, { 10, 5, 4, 40 } },
                                             PairCase { 10, 8, { -11, 5, 10, 0 }, { 5, 5, 0, 0 } }));

TEST_P (MeterPairLayout, BarsMeetAtTheCentreLine)
{
    const auto& c = GetParam();
    // A null meter object is enough for layout, since only bounds and visibility are checked.
    VMeters meters (nullptr);
    meters.setSize (c.w, c.h);
    EXPECT_EQ (meters.meterL.getBounds(), c.left);
    EXPECT_EQ (meters.meterR.getBounds(), c.right);
    EXPECT_TRUE (meters.meterL.isVisible() && meters.meterR.isVisible());
}

TEST (MeterPair, ReadsTheLevelsOfTheMeterObject)
{
    auto vmeter = std::make_unique<Vmeter>();
    vmeter->initBuffer (44100.0, 512);
    vmeter->getRmsLevel (0); // the reader's first call lets whole blocks in
    std::vector<float> half (512, 0.5f), silence (512, 0.0f);
    // Five 512-frame blocks of 0.5 on the left and silence on the right.
    for (int i = 0; i < 5; ++i)
        vmeter->pushBlock (half.data(), silence.data(), 512);

    VMeters meters (vmeter.get());
    // At width 40 the left meter spans x 4 to 20 and the right x 20 to 36, so columns 12 and 28
    // are their centres.
    meters.setSize (40, 76);
    const auto image = uitest::snapshot (meters, "meters-pair-left-minus6db", 2.0f);

    // Left: an RMS of 0.5 is -6.02 dB, a bar of 53.98 of the bar's 66 pixels: its top at 5 + 3 + 60 - 53.98.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 12, 12, 2.0f), background));
    // 5 + 3 + 60 - 53.98 = 14.02, so row 12 lies above the bar top and row 16 inside the bar.
    EXPECT_FALSE (uitest::near (uitest::pixelAt (image, 12, 16, 2.0f), background, 10));
    // Right: silence, an empty bar.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 28, 60, 2.0f), background));
    // The silent right channel is empty at both the low and the high row.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 28, 12, 2.0f), background));
}

namespace
{
struct LedCase
{
    const char* name;
    float value;
    // Expected result of alphaFor.
    juce::uint8 alpha;
    // Expected centre pixel, drawn over the background.
    juce::Colour centre;
};
class Led : public ::testing::TestWithParam<LedCase> {};
} // namespace

// Alpha: value * 255 rounded, clamped to 0..255; 0.5 over the background is 128/255 of the way to primary.
INSTANTIATE_TEST_SUITE_P (Cases, Led,
                          ::testing::Values (LedCase { "off", 0.0f, 0, background },
                                             LedCase { "negative", -0.5f, 0, background },
                                             LedCase { "quarter", 0.25f, 64, juce::Colour (94, 48, 51) },
                                             LedCase { "half", 0.5f, 128, juce::Colour (147, 50, 55) },
                                             LedCase { "full", 1.0f, 255, primary },
                                             LedCase { "over", 2.0f, 255, primary },
                                             LedCase { "nan", std::nanf (""), 0, background }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_P (Led, BrightnessFollowsTheValue)
{
    const auto& c = GetParam();
    // Quarter: 0.25 × 255 = 63.75 rounds to 64; over: 510 clamps to 255; NaN gives 0, the same as
    // off.
    EXPECT_EQ (AnalogLed::alphaFor (c.value), c.alpha);

    AnalogLed led;
    led.setSize (12, 12);
    led.setValue (c.value);
    // Rendered at scale 4 and read at (6, 6), the centre of the 12 × 12 lamp.
    const auto image = uitest::snapshot (led, juce::String ("led-") + c.name, 4.0f);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 6, 6, 4.0f), c.centre, 2))
        << uitest::pixelAt (image, 6, 6, 4.0f).toDisplayString (true);
    EXPECT_EQ (uitest::pixelAt (image, 0, 0, 4.0f).getAlpha(), 0) << "round lamp";
}

TEST (Led, PaletteChangeShowsOnTheNextPaint)
{
    uitest::PaletteRestorer restore;
    AnalogLed led;
    led.setSize (12, 12);
    led.setValue (1.0f);
    // The LED is not painted before this assignment; at full value its centre takes the new
    // primary colour.
    Palette::primaryColour = juce::Colour (0xFF10E0F0);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (uitest::snapshot (led, "led-palette-changed"), 6, 6),
                               juce::Colour (0xFF10E0F0)));
}

namespace
{
struct IndicatorCase
{
    const char* name;
    float value;
    juce::Rectangle<float> dot; // in a 20 x 100 indicator: diameter 10, top at value * 90
};
class Indicator : public ::testing::TestWithParam<IndicatorCase> {};
} // namespace

// 1.2 puts the top at 1.2 × 90 = 108, past the 100-pixel height, and NaN gives a top of 0.
INSTANTIATE_TEST_SUITE_P (Cases, Indicator,
                          ::testing::Values (IndicatorCase { "top", 0.0f, { 5, 0, 10, 10 } },
                                             IndicatorCase { "middle", 0.5f, { 5, 45, 10, 10 } },
                                             IndicatorCase { "bottom", 1.0f, { 5, 90, 10, 10 } },
                                             IndicatorCase { "beyondIsNotClamped", 1.2f, { 5, 108, 10, 10 } },
                                             IndicatorCase { "nanParksAtTheTop", std::nanf (""), { 5, 0, 10, 10 } }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_P (Indicator, DotMovesDownTheSlotWithTheValue)
{
    const auto& c = GetParam();
    AnalogInd ind;
    ind.setSize (20, 100);
    ind.setValue (c.value);
    // dotBounds is checked directly first, then the painted image.
    const auto dot = ind.dotBounds();
    EXPECT_FLOAT_EQ (dot.getX(), c.dot.getX());
    EXPECT_FLOAT_EQ (dot.getY(), c.dot.getY());
    EXPECT_FLOAT_EQ (dot.getWidth(), c.dot.getWidth());
    EXPECT_FLOAT_EQ (dot.getHeight(), c.dot.getHeight());

    const auto image = uitest::snapshot (ind, juce::String ("indicator-") + c.name, 2.0f);
    const auto centre = c.dot.getCentre().toInt();
    // The dot's centre is checked only while it lies inside the image; for 1.2 it is at y 113.
    if (centre.y < 100)
    {
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, centre.x, centre.y, 2.0f), primary));
    }
    // The slot, away from the dot, and nothing outside the slot's 0.2 w .. 0.8 w.
    const int away = c.dot.getY() < 45.0f ? 80 : 20;
    // Row 80 lies below any dot whose top is above 45, and row 20 lies above any other dot, so x
    // 10 there shows only the empty slot.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 10, away, 2.0f), background));
    // The slot spans 0.2 × 20 = 4 to 0.8 × 20 = 16, so columns 2 and 17 lie outside it and stay
    // transparent.
    EXPECT_EQ (uitest::pixelAt (image, 2, 50, 2.0f).getAlpha(), 0);
    EXPECT_EQ (uitest::pixelAt (image, 17, 50, 2.0f).getAlpha(), 0);
}
