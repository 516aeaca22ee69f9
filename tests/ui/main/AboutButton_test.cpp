/*
 * Checks the about button inside a window the size of the main window. Its overlay is sized to the
 * window from construction but starts hidden and detached. Hovering lightens the panel and leaving
 * restores it. A click puts the overlay in front of every sibling and drops the hover. The logo
 * draws white clear of the snapshot's edge margin. Tests call the button's mouse handlers directly
 * with synthetic events and read colours back from component snapshots.
 */
#include "ui/main/AboutButton.h"

#include "ui/controls/Palette.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The main window's share: 820 x 620, the button at the top right, a menu button at the top left.
struct Window : public juce::Component
{
    Window()
    {
        addAndMakeVisible (about);
        addAndMakeVisible (burger);
        setSize (820, 620);
        setVisible (true);
    }
    void resized() override
    {
        // 660 + 150 leaves a 10-pixel gap at the right edge of the 820-wide window, while the
        // burger sits at the opposite corner.
        about.setBounds (660, 9, 150, 48);
        burger.setBounds (10, 13, 40, 40);
    }
    void paint (juce::Graphics& g) override { g.fillAll (Palette::backgroundColour); }

    // The button is handed the window it belongs to, so its overlay already has the window's
    // bounds before anything is clicked.
    AboutButton about { *this };
    juce::TextButton burger { "=" };
};

class AboutButtonTest : public ::testing::Test
{
protected:
    uitest::EditorLookAndFeel lookAndFeel;
    Window window;

    juce::MouseEvent eventAt (juce::Point<float> p)
    {
        // The point serves as both the event position and the mouse-down position, as a single
        // left-button click.
        return uitest::mouseEvent (window.about, p, juce::ModifierKeys::leftButtonModifier, 1, p);
    }

    // A point on the button's panel, clear of the logo and of the rounded corners.
    juce::Colour panelPixel() { return uitest::pixelAt (window.about.createComponentSnapshot (window.about.getLocalBounds()), 4, 24); }
};
} // namespace

TEST_F (AboutButtonTest, OverlayIsReadyToCoverTheWindowButNotShown)
{
    EXPECT_TRUE (window.about.isOpaque());
    EXPECT_EQ (window.about.aboutComponent.getBounds(), window.getLocalBounds());
    EXPECT_FALSE (window.about.aboutComponent.isVisible());
    EXPECT_EQ (window.about.aboutComponent.getParentComponent(), nullptr);
}

TEST_F (AboutButtonTest, HoverLightensThePanel)
{
    EXPECT_TRUE (uitest::near (panelPixel(), Palette::panelColour));
    // (75, 24) is the middle of the 150 x 48 button.
    window.about.mouseEnter (eventAt ({ 75.0f, 24.0f }));
    const auto lit = AboutButton::hoverColour (Palette::panelColour);
    // The hover colour keeps the panel's hue and moves its lightness to about 0.5.
    EXPECT_NEAR (lit.getLightness(), 0.5f, 0.01f);
    EXPECT_NEAR (lit.getHue(), Palette::panelColour.getHue(), 0.01f);
    EXPECT_TRUE (uitest::near (panelPixel(), lit));
    // x = 200 lies past the button's 150-pixel width, so the exit happens outside it.
    window.about.mouseExit (eventAt ({ 200.0f, 24.0f }));
    EXPECT_TRUE (uitest::near (panelPixel(), Palette::panelColour));
}

TEST_F (AboutButtonTest, ClickShowsTheOverlayInFrontAndClearsTheHover)
{
    window.about.mouseEnter (eventAt ({ 75.0f, 24.0f }));
    window.about.mouseDown (eventAt ({ 75.0f, 24.0f }));
    auto& overlay = window.about.aboutComponent;
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getParentComponent(), &window);
    // (30, 30) falls inside the burger's 10..50 x 13..53 box, so a hit there reaching the overlay
    // proves it is in front of the other children.
    EXPECT_EQ (window.getComponentAt (30, 30), &overlay);  // over the burger
    EXPECT_FALSE (window.about.isHovered());
    EXPECT_TRUE (uitest::near (panelPixel(), Palette::panelColour));
}

TEST_F (AboutButtonTest, LogoIsDrawnWhiteInsideTheMargin)
{
    const auto image = uitest::snapshot (window.about, "about-button", 2.0f);
    int white = 0, whiteInMargin = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Only pixels with a brightness of 0.9 or more count as logo white; darker pixels
            // belong to the panel or to antialiased edges.
            if (image.getPixelAt (x, y).getBrightness() < 0.9f)
                continue;
            ++white;
            // The 16-pixel margin is measured in the snapshot's own pixels, which were taken at
            // scale 2.
            const bool inside = x >= 16 && x < image.getWidth() - 16 && y >= 16 && y < image.getHeight() - 16;
            whiteInMargin += inside ? 0 : 1;
        }
    EXPECT_GT (white, 300);
    EXPECT_EQ (whiteInMargin, 0);
    // The logo's native drawable bounds are 2604 x 872, a ratio of about 2.99 to 1.
    EXPECT_EQ (AboutButton::createLogo()->getDrawableBounds(), juce::Rectangle<float> (0, 0, 2604, 872));
}
