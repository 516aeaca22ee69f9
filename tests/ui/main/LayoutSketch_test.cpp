// Renders the computed layout as a wire sketch of the whole window in each delay mode, so the geometry can be
// looked at before any widget exists: sections as panels, controls as labelled frames, connector lines and
// lock outlines as the window will draw them.
#include "ui/main/DelayModeViews.h"
#include "ui/main/LockSections.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour background (0xff202020), panel (0xff383838), control (0xffb0b0b0), connector (0xff40c0ff);

juce::Line<float> translatedLine (juce::Line<float> l, float dy)
{
    return { l.getStartX(), l.getStartY() + dy, l.getEndX(), l.getEndY() + dy };
}

// Outlines lie on pixel edges, so their one-pixel line is spread over two rows.
bool reddish (juce::Colour c)
{
    return c.getRed() > c.getGreen() + 50 && c.getRed() > c.getBlue() + 50;
}

struct Sketch : juce::Component
{
    int modeIndex = 1;
    bool percentageOn = false, midiOn = false;
    juce::StringArray lockList;
    juce::String shownSource = "1";

    Sketch() { setBounds (0, 0, 820, 620); }

    void paint (juce::Graphics& g) override
    {
        const auto window = MainWindowLayout::compute (getWidth());
        const auto layout = MainPanelLayout::compute (window.mainPanel.getWidth());
        const auto view = DelayModeViews::delayModeView (modeIndex, percentageOn, midiOn);

        g.fillAll (background);
        g.setColour (panel);
        for (int k : MainPanelLayout::paintedSections)
            g.fillRoundedRectangle (layout.sections[(size_t) k].translated (0, window.mainPanel.getY()).toFloat(),
                                    MainPanelLayout::panelCornerSize);
        g.fillRoundedRectangle (window.lfoPanel.toFloat(), 15.0f);

        g.setFont (10.0f);
        for (const auto& [id, bounds] : layout.controls)
        {
            const bool modeControl = std::find_if (std::begin (DelayModeViews::controlIds),
                                                   std::end (DelayModeViews::controlIds),
                                                   [&] (const char* c) { return id == c; })
                                     != std::end (DelayModeViews::controlIds);
            if (modeControl && ! view.shows (id))
                continue;
            const auto r = bounds.translated (0, window.mainPanel.getY());
            g.setColour (control);
            g.drawRect (r);
            g.drawFittedText (id == "Del1" && view.del1Label.isNotEmpty() ? view.del1Label : id, r.reduced (2),
                              juce::Justification::centred, 2, 0.5f);
        }

        g.setColour (connector);
        const auto lines = MainPanelConnectors::compute (layout, view.midiNoteToggle, midiOn, view.percentage);
        for (auto line : lines.lines)
            g.drawLine (translatedLine (line, (float) window.mainPanel.getY()),
                        MainPanelConnectors::lineThickness);
        for (auto dot : lines.dots)
            g.fillEllipse (dot.x, dot.y + (float) window.mainPanel.getY(), MainPanelConnectors::dotSize,
                           MainPanelConnectors::dotSize);

        g.setColour (control);
        for (auto r : { window.presetBar, window.oscilloscope, window.aboutButton, window.burgerButton,
                        window.lfoSelector.translated (window.lfoPanel.getX(), window.lfoPanel.getY()) })
            g.drawRect (r);
        g.drawFittedText ("Orvanel Delay", window.title, juce::Justification::centredLeft, 1);

        g.setColour (juce::Colours::red);
        for (auto r : window.lockOutlines (layout, LockSections::lockedFlags (lockList), shownSource, false))
            g.drawRoundedRectangle (r.toFloat(), MainWindowLayout::outlineCornerSize, 1.0f);
    }
};

} // namespace

TEST (LayoutSketch, EveryDelayModeRendered)
{
    struct Case
    {
        const char* name;
        int mode;
        bool percentageOn, midiOn;
    };
    const Case cases[] = {
        { "layout-free", 0, false, false },
        { "layout-free-variation", 0, true, false },
        { "layout-sync", 1, false, false },
        { "layout-pitch-midi-on", 2, false, true },
    };
    for (const auto& c : cases)
    {
        Sketch sketch;
        sketch.modeIndex = c.mode;
        sketch.percentageOn = c.percentageOn;
        sketch.midiOn = c.midiOn;
        sketch.lockList = { "Feedback", "LFO_1" };
        const auto image = uitest::snapshot (sketch, c.name);

        // Window coordinates: the main panel starts at y 68. The middle of the upper rows stays background,
        // the gap under the grain row's buttons is panel, the feedback section and source 1 carry outlines.
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 410, 68 + 230), panel)) << c.name << " section 8";
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 290, 68 + 150), background)) << c.name;
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 95, 68 + 188), panel)) << c.name;
        EXPECT_TRUE (reddish (uitest::pixelAt (image, 95, 68 + 205))) << c.name << " feedback outline";
        EXPECT_TRUE (reddish (uitest::pixelAt (image, 410, 374))) << c.name << " source 1 outline";
    }
}
