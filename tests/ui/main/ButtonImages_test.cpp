#include "ui/main/ButtonImages.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

using ButtonImages::Symbol;

namespace
{
constexpr Symbol allSymbols[] = { Symbol::duck,           Symbol::gate,   Symbol::feedbackDuck,
                                  Symbol::feedbackGate,   Symbol::modulationSame, Symbol::modulationOpposite,
                                  Symbol::glide,          Symbol::linear, Symbol::exponential };
} // namespace

// Every picture is a white shape inside its 640 x 640 frame, and no two are alike.
TEST (ButtonImages, WhiteShapesInsideTheirFrame)
{
    const juce::Rectangle<float> frame (ButtonImages::frameSize, ButtonImages::frameSize);
    for (size_t i = 0; i < std::size (allSymbols); ++i)
    {
        const auto outline = ButtonImages::outline (allSymbols[i]);
        EXPECT_FALSE (outline.isEmpty()) << i;
        EXPECT_TRUE (frame.contains (outline.getBounds())) << i;
        EXPECT_EQ (ButtonImages::create (allSymbols[i])->getDrawableBounds(), frame) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (outline == ButtonImages::outline (allSymbols[j])) << i << " and " << j;
    }
}

// The nine pictures on a 24-pixel button face, as the panel shows them, and large for review.
TEST (ButtonImages, SheetOfAllPictures)
{
    uitest::Canvas sheet (9 * 80, 80 + 30, [] (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xff333739));
        for (int i = 0; i < (int) std::size (allSymbols); ++i)
        {
            const auto picture = ButtonImages::create (allSymbols[i]);
            picture->drawWithin (g, juce::Rectangle<float> ((float) i * 80.0f + 8.0f, 8.0f, 64.0f, 64.0f),
                                 juce::RectanglePlacement::centred, 1.0f);
            picture->drawWithin (g, juce::Rectangle<float> ((float) i * 80.0f + 28.0f, 82.0f, 24.0f, 24.0f),
                                 juce::RectanglePlacement::centred, 1.0f);
        }
    });
    const auto image = uitest::snapshot (sheet, "button-images");

    // Each large picture has white in it and keeps its frame's corners clear.
    for (int i = 0; i < (int) std::size (allSymbols); ++i)
    {
        EXPECT_GT (uitest::countNear (image, { i * 80 + 8, 8, 64, 64 }, juce::Colours::white, 8), 60) << i;
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, i * 80 + 9, 9), juce::Colour (0xff333739))) << i;
    }
}
