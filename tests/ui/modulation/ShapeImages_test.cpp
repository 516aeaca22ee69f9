/*
 * Checks that ShapeImages::create gives a drawable only for indices 0, 1 and 2, each bounded by
 * the same 72 x 72 square, and that each one, drawn at scale 1 onto black, shows more than 300
 * near-white pixels, no coloured pixel and a black corner.
 */
#include "ui/modulation/ShapeImages.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

// Each picture is framed by the same 72 x 72 square and draws in white only; other indices have none.
TEST (ShapeImages, ThreeWhitePicturesOfOneSize)
{
    EXPECT_EQ (ShapeImages::create (-1), nullptr);
    EXPECT_EQ (ShapeImages::create (3), nullptr);

    for (int i = 0; i < 3; ++i)
    {
        auto image = ShapeImages::create (i);
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 72.0f, 72.0f)) << i;

        uitest::Canvas canvas (72, 72, [&] (juce::Graphics& g)
        {
            g.fillAll (juce::Colours::black);
            image->draw (g, 1.0f);
        });
        // The snapshot is taken at scale 2, so every pixelAt read passes the same 2 to find the
        // pixel for each 72 x 72 position.
        const auto shot = uitest::snapshot (canvas, "ShapeImage_" + juce::String (i), 2.0f);
        int white = 0, other = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 72; ++x)
            {
                const auto c = uitest::pixelAt (shot, x, y, 2.0f);
                white += c.getBrightness() > 0.95f ? 1 : 0;
                // A pixel counts as coloured only when its channels differ, so the grey edge
                // pixels where white blends into black still pass.
                other += (c.getRed() != c.getGreen() || c.getGreen() != c.getBlue()) ? 1 : 0;
            }
        EXPECT_GT (white, 300) << i;
        EXPECT_EQ (other, 0) << i;
        // A margin is left all round.
        EXPECT_EQ (uitest::pixelAt (shot, 2, 2, 2.0f), juce::Colours::black) << i;
    }
}
