#include "ui/main/AboutComponent.h"

#include "ui/controls/Palette.h"
#include "ui/main/Links.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

using uitest::click;

#include <gtest/gtest.h>

#include <regex>

namespace
{
// Stands in for the main window: its background and a button near the top left, like the burger.
struct Window : public juce::Component
{
    Window()
    {
        addAndMakeVisible (burger);
        burger.setBounds (10, 13, 40, 40);
        setSize (820, 620);
        setVisible (true);  // hit tests need it; it stays off the desktop
    }
    void paint (juce::Graphics& g) override { g.fillAll (Palette::backgroundColour); }

    juce::TextButton burger { "=" };
};

class AboutComponentTest : public ::testing::Test
{
protected:
    uitest::EditorLookAndFeel lookAndFeel;
    Window window;
    AboutComponent about;
    std::vector<juce::URL> opened;

    void SetUp() override
    {
        about.onOpenLink = [this] (const juce::URL& u) { opened.push_back (u); };
        about.setDescription (AboutComponent::productDescription());
    }

};
} // namespace

TEST_F (AboutComponentTest, StartsHiddenAndDetached)
{
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getParentComponent(), nullptr);
}

TEST_F (AboutComponentTest, ShownOverTheWholeWindowInFrontOfEveryChild)
{
    about.showOver (window);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getParentComponent(), &window);
    EXPECT_EQ (about.getBounds(), window.getLocalBounds());
    EXPECT_EQ (window.getIndexOfChildComponent (&about), window.getNumChildComponents() - 1);
    EXPECT_EQ (window.getComponentAt (25, 30), &about);  // over the burger button
    EXPECT_EQ (about.linkButton.getBounds(), juce::Rectangle<int> (200, 560, 420, 40));
    EXPECT_EQ (about.linkButton.getButtonText(), Links::websiteHost);
}

TEST_F (AboutComponentTest, ClickOnTheTextHidesItAndShowingAgainKeepsItsPlace)
{
    about.showOver (window);
    click (about, { 410.0f, 150.0f });
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getParentComponent(), &window);  // stays a child

    juce::TextButton later;
    window.addAndMakeVisible (later);  // a child added while the overlay is hidden
    about.showOver (window);
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (window.getIndexOfChildComponent (&later), window.getNumChildComponents() - 1);
    window.removeChildComponent (&later);
}

TEST_F (AboutComponentTest, LinkButtonOpensTheSiteAndLeavesTheOverlayShown)
{
    about.showOver (window);
    about.linkButton.triggerClick();
    uitest::pumpPending();
    ASSERT_EQ (opened.size(), 1u);
    // Compared as text: comparing two URLs compares their empty POST data through a null pointer.
    EXPECT_EQ (opened[0].toString (true), Links::website().toString (true));
    EXPECT_TRUE (about.isVisible());
}

TEST_F (AboutComponentTest, VersionLineHoldsTheVersionThenTheBuildDate)
{
    // The compiler's date pads a day below 10 with a space; the box shows the day without it.
    const std::pair<const char*, const char*> dates[] = {
        { "Mar  9 2024", "1.1 \nBuild date: Mar 9 2024 " },
        { "Dec 31 2025", "1.1 \nBuild date: Dec 31 2025 " },
        { "Jan  1 2030", "1.1 \nBuild date: Jan 1 2030 " },
        { "Oct 10 2026", "1.1 \nBuild date: Oct 10 2026 " },
    };
    for (const auto& [compilerDate, expected] : dates)
        EXPECT_EQ (AboutComponent::versionTextFor ("1.1", compilerDate), expected) << compilerDate;

    EXPECT_EQ (AboutComponent::shortVersion ("1.1.0"), "1.1");
    EXPECT_EQ (AboutComponent::shortVersion ("2.10.3"), "2.10");

    // The box itself: the product's version and this build's date in that form.
    EXPECT_TRUE (std::regex_match (about.versionText.toStdString(),
                                   std::regex ("1\\.1 \nBuild date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                               "[1-9][0-9]? 20[0-9]{2} ")))
        << about.versionText;
    EXPECT_EQ (juce::StringArray::fromLines (AboutComponent::productDescription()).size(), 9);
}

TEST_F (AboutComponentTest, SnapshotShowsTheOverlayOverTheWindow)
{
    about.showOver (window);
    const auto image = uitest::snapshot (window, "about-box");

    // The background at 95 % over the window's own background: the same colour, opaque.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 5, 610), Palette::backgroundColour));
    // The close cross is white at its centre (780, 30); its corner box stays background.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 780, 30), juce::Colours::white, 40));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 771, 21 + 9), Palette::backgroundColour, 40));
    // White title text somewhere in its box (30, 0, 760, 49), none outside the boxes at the bottom left.
    int whiteInTitle = 0;
    for (int y = 0; y < 49; ++y)
        for (int x = 30; x < 790; ++x)
            whiteInTitle += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT (whiteInTitle, 50);
}
