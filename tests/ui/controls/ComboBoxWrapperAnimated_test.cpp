#include "ui/modulation/ModulationPanelFixture.h"

#include "ui/controls/ComboBoxWrapperAnimated.h"
#include "ui/controls/Palette.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float scale = 3.0f;   // snapshots large enough to look at

// The source selector as the main window sets it up, its eight buttons 36 x 36 from x = 56 on, here moved to
// the origin of a ground of the panel's colour.
class SourceSelector : public paneltest::ModulationPanel
{
protected:
    void openSelector()
    {
        open (false);
        layOverSelector().setTopLeftPosition (0, 0);
        backdrop = std::make_unique<uitest::Backdrop> (*selector);
    }

    void switchOn (int n, double phase)
    {
        setPlain ("isOn_lfo-" + juce::String (n), 1.0f);
        uitest::pumpPending();
        source (n).phase = phase;
    }

    juce::Rectangle<int> button (int n) const { return selector->getButton (n - 1)->getBounds(); }

    void TearDown() override
    {
        backdrop.reset();
        selector.reset();
    }

    std::unique_ptr<uitest::Backdrop> backdrop;
};
} // namespace

// rx = (bw - 4) / 2, ry = (bh - 4) / 2 about (x + 2 + rx, y + 2 + ry); the lock outline 1 pixel inside.
TEST (SourceSelectorGeometry, ArcEllipseAndLockOutlineOfAButton)
{
    EXPECT_EQ (ComboBoxWrapperAnimated::arcEllipse ({ 56, 2, 36, 36 }), juce::Rectangle<float> (58, 4, 32, 32));
    EXPECT_EQ (ComboBoxWrapperAnimated::lockOutline ({ 56, 2, 36, 36 }), juce::Rectangle<float> (57, 3, 34, 34));
    EXPECT_EQ (ComboBoxWrapperAnimated::arcEllipse ({ 0, 0, 3, 1 }), juce::Rectangle<float> (2, 2, 0, 0));
    EXPECT_EQ (ComboBoxWrapperAnimated::lockOutline ({ 0, 0, 1, 1 }), juce::Rectangle<float> (1, 1, 0, 0));
}

TEST_F (SourceSelector, ButtonsOfTheEightSourcesOverTheChooser)
{
    openSelector();
    ASSERT_EQ (selector->getNumButtons(), 8);
    EXPECT_EQ (button (1), juce::Rectangle<int> (56, 2, 36, 36));
    EXPECT_EQ (button (8), juce::Rectangle<int> (308, 2, 36, 36));
    EXPECT_EQ (selector->getButton (4)->getButtonText(), "5");

    paneltest::click (*selector->getButton (4), { 18.0f, 18.0f });
    ASSERT_TRUE (uitest::pumpUntil ([this] { return panel->currentName == "5"; }));
}

// Arcs only for switched-on sources, centred at phase x 2 pi clockwise from 12 o'clock; a source that is off
// has none even while it is assigned to a knob.
TEST_F (SourceSelector, ArcsOfSwitchedOnSourcesOnly)
{
    openSelector();
    switchOn (2, 0.0);
    switchOn (5, 0.25);
    setPlain ("DryWetLFOnum", 3.0f);
    source (3).phase = 0.5;

    const auto arcs = selector->currentArcs();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (arcs[(size_t) i].shown, i == 1 || i == 4) << "source " << i + 1;
    EXPECT_FLOAT_EQ (arcs[1].angle, 0.0f);
    EXPECT_FLOAT_EQ (arcs[4].angle, pi / 2.0f);
}

// Phase 0 puts the arc at the top of button 2's ring, phase 0.25 at the right of button 5's; the opposite
// sides stay bare. The ring runs 15 .. 17 pixels from the button's centre, outside the button's own disc.
TEST_F (SourceSelector, ArcsAreDrawnWhereThePhasesPoint)
{
    openSelector();
    switchOn (2, 0.0);
    switchOn (5, 0.25);
    const auto image = uitest::snapshot (*backdrop, "SourceSelector_arcs", scale);

    const auto top2 = button (2).getCentre().translated (0, -16);
    const auto right5 = button (5).getCentre().translated (16, 0);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, top2.x, top2.y, scale), Palette::secondaryColour, 40));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, right5.x, right5.y, scale), Palette::secondaryColour, 40));

    for (auto bare : { button (2).getCentre().translated (0, 16), button (5).getCentre().translated (-16, 0),
                       button (3).getCentre().translated (0, -16) })
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, bare.x, bare.y, scale), Palette::panelColour, 8))
            << bare.toString();
}

TEST_F (SourceSelector, OnlyMarkedSourcesGetTheRedDashedOutline)
{
    openSelector();
    switchOn (4, 0.5);
    selector->lockedMarks[3] = true;
    const auto image = uitest::snapshot (*backdrop, "SourceSelector_lock4", scale);

    // Pure red blended with the panel's grey; the palette's red buttons carry far more green and blue.
    const auto lockRed = [&] (int x, int y)
    {
        const auto c = uitest::pixelAt (image, x, y, scale);
        return c.getRed() > 110 && c.getGreen() < 40 && c.getBlue() < 40;
    };
    for (int n = 1; n <= 8; ++n)
    {
        int reds = 0;
        const auto area = button (n);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                reds += lockRed (x, y) ? 1 : 0;
        if (n == 4)
            EXPECT_GT (reds, 20) << "dashes around button 4";
        else
            EXPECT_EQ (reds, 0) << "button " << n;
    }

    // Dashed: down the outline's straight left side red and bare pixels alternate.
    const auto outline = ComboBoxWrapperAnimated::lockOutline (button (4));
    int red = 0, bare = 0;
    for (int y = (int) outline.getCentreY() - 3; y < (int) outline.getCentreY() + 3; ++y)
        (lockRed ((int) outline.getX(), y) ? red : bare) += 1;
    EXPECT_GT (red, 0);
    EXPECT_GT (bare, 0);
}

// The timer repaints only when an arc has moved, appeared or gone.
TEST_F (SourceSelector, TheFrameTimerRepaintsOnlyWhenAnArcChanged)
{
    openSelector();
    switchOn (6, 0.1);
    uitest::snapshot (*backdrop, "SourceSelector_frame");
    const int before = selector->framesRequested();

    selector->timerCallback();
    EXPECT_EQ (selector->framesRequested(), before);

    source (6).phase = 0.2;
    selector->timerCallback();
    EXPECT_EQ (selector->framesRequested(), before + 1);

    uitest::snapshot (*backdrop, "SourceSelector_frame");
    setPlain ("isOn_lfo-6", 0.0f);
    uitest::pumpPending();
    selector->timerCallback();
    EXPECT_EQ (selector->framesRequested(), before + 2);
    EXPECT_FALSE (selector->currentArcs()[5].shown);
}

// Source 2 switched on and run by the processor for 0.1 s at 48 kHz: 4800 samples are 30 ticks of 1/300 s, so
// at the default 1 Hz its phase is 0.1 and its arc sits at 0.2 pi. Source 1 stays off and does not move.
TEST_F (SourceSelector, ArcsFollowRunningSources)
{
    openSelector();
    prepareForAudio (480);

    ASSERT_EQ (plainOf ("freq_lfo-2"), 1.0f);
    switchOn (2, 0.0);
    selector->timerCallback();
    const int before = selector->framesRequested();

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 10; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    selector->timerCallback();
    EXPECT_EQ (selector->framesRequested(), before + 1);
    const auto arcs = selector->currentArcs();
    EXPECT_NEAR (arcs[1].angle, 0.2f * pi, 2.0f * pi / 300.0f);
    EXPECT_FALSE (arcs[0].shown);
    EXPECT_EQ (source (1).phase.load(), 0.0);
}
