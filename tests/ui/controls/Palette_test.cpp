/*
 * Checks that a component reading Palette's static colours during paint shows new values on its
 * next snapshot, with no notification needed. PanelSwatch fills with the panel colour and paints a
 * 10 px left strip in the primary colour; the test samples one pixel in each region before and
 * after changing both colours.
 */
#include "ui/controls/Palette.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Paints the way every editor component does: reads the palette at paint time.
struct PanelSwatch : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::panelColour);
        g.setColour (Palette::primaryColour);
        g.fillRect (getLocalBounds().removeFromLeft (10));
    }
};

} // namespace

TEST (Palette, ChangedColoursShowOnTheNextPaint)
{
    // The test overwrites the shared Palette statics below, so the restorer is held for the whole
    // test.
    uitest::PaletteRestorer restore;
    PanelSwatch swatch;
    swatch.setSize (40, 20);

    auto before = uitest::snapshot (swatch, "palette-swatch-start");
    // Point (30, 10) lies right of the 10 px strip and point (5, 10) lies inside it.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (before, 30, 10), juce::Colour (0xFF333739)));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (before, 5, 10), juce::Colour (0xFFFC373F)));

    Palette::panelColour = juce::Colour (0xFF102030);
    Palette::primaryColour = juce::Colour (0xFF00FF00);
    // At scale 2 the 40 px swatch renders 80 px wide, so pixelAt is given the same scale to reach
    // the same logical points.
    auto after = uitest::snapshot (swatch, "palette-swatch-changed", 2.0f);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (after, 30, 10, 2.0f), juce::Colour (0xFF102030)));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (after, 5, 10, 2.0f), juce::Colour (0xFF00FF00)));
    EXPECT_EQ (after.getWidth(), 80);
}
