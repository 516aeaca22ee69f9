#include "ui/main/MainPanelLayout.h"
#include "ui/main/GeometryPrinting.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

namespace
{
const MainPanelLayout& panelAt820()
{
    static const auto layout = MainPanelLayout::compute (820);
    return layout;
}
} // namespace

// Columns of (820 - 40) / 3 = 260; the right column starts at 820 - 10 - 260 = 550; the narrow sections are
// 260 - 90 = 170 wide.
TEST (MainPanelLayout, SectionsAt820)
{
    const Rect expected[] = {
        { 10, 0, 260, 92 },    // 0 free delay set
        { 10, 0, 260, 92 },    // 1 synced delay set
        { 10, 0, 260, 92 },    // 2 pitched delay set
        { 10, 102, 260, 92 },  // 3 grain
        { 10, 204, 170, 92 },  // 4 feedback
        { 550, 0, 260, 92 },   // 5 filters
        { 550, 102, 170, 92 }, // 6 overdrive and colour
        { 190, 204, 200, 92 }, // 7 input gain and dry/wet: 170 + 30 wide, 10 right of section 4
        { 400, 204, 140, 92 }, // 8 output: 200 - 60 wide
        { 550, 204, 260, 92 }, // 9 duck/gate
        { 730, 102, 80, 92 },  // 10 band width: 170 - 90 wide, 10 right of section 6
    };
    for (int k = 0; k < MainPanelLayout::numSections; ++k)
        EXPECT_EQ (panelAt820().sections[(size_t) k], expected[k]) << "section " << k;
}

// Rows: three 70-wide items with margins 10 need 270, so a 260-wide section starts its row 5 to the left of
// its own x and the first knob sits at x - 5 + 10. Two items with margins 10 need 180 (170-wide: -5; 200-wide:
// +10). A lone item with margins 23 needs 116 (140-wide: +12; 80-wide: -18). The margins above and below cancel
// in a 92-high section, so every knob has the section's top and 92 of height.
// Buttons and displays follow the fixed steps from the laid-out knobs; the input gain knob moves under the
// randomness knob (dx = 195 - 210 = -15), dry/wet moves by -dx and the output knob by -2 dx.
TEST (MainPanelLayout, EveryControlAt820)
{
    const std::pair<const char*, Rect> expected[] = {
        // free set (section 0), synced set (1), pitched set (2): all on the same three places
        { "Del1", { 15, 0, 70, 92 } },
        { "Del2", { 195, 0, 70, 92 } },
        { "Delay", { 15, 0, 70, 92 } },
        { "Var", { 195, 0, 70, 92 } },
        { "Pitch", { 15, 0, 70, 92 } },
        { "VarPitch", { 195, 0, 70, 92 } },
        { "DelayChooser", { 105, 0, 70, 92 } },
        // grain
        { "GainFreq", { 15, 102, 70, 92 } },
        { "ScrubFreq", { 105, 102, 70, 92 } },
        { "Randomness", { 195, 102, 70, 92 } },
        // feedback
        { "Feedback", { 15, 204, 70, 92 } },
        { "FeedbackAtten", { 105, 204, 70, 92 } },
        // filters
        { "HighPassFreq", { 555, 0, 70, 92 } },
        { "LowPassFreq", { 645, 0, 70, 92 } },
        { "Prefilter", { 735, 0, 70, 92 } },
        // overdrive and colour, band width
        { "Overdrive", { 555, 102, 70, 92 } },
        { "Color", { 645, 102, 70, 92 } },
        { "BandWidth", { 735, 102, 70, 92 } },
        // input gain and dry/wet (210 and 300 from the row, then moved), output (435 from the row, then moved)
        { "InputGain", { 195, 204, 70, 92 } },
        { "DryWet", { 315, 204, 70, 92 } },
        { "OutputGain", { 465, 204, 70, 92 } },
        // duck/gate
        { "Thresh", { 555, 204, 70, 92 } },
        { "Minimum", { 645, 204, 70, 92 } },
        { "Release", { 735, 204, 70, 92 } },
        // buttons: centre of section 6 is (635, 148), of 4 (95, 250), of 3 (140, 148), of 8 (470, 250),
        // of 9 (680, 250), of 0 (140, 46)
        { "OverdriverLimit", { 620, 133, 30, 30 } },
        { "PitchNoteMIDI", { 85, 59, 30, 30 } },    // strip.x - 20, strip.bottom - 33
        { "MidiTrans", { 77, 16, 33, 13 } },        // toggle.x - 8, toggle.y - 43
        { "DuckGate", { 620, 235, 30, 30 } },
        { "DuckLinExp", { 710, 235, 30, 30 } },     // 620 + 715 - 625
        { "GateFbk", { 80, 235, 30, 30 } },
        { "Glide", { 80, 115, 30, 30 } },
        { "DelayMod", { 80, 151, 30, 30 } },
        { "Cross", { 405, 217, 60, 30 } },          // output knob's x 465 - 60
        { "StereoMode", { 405, 253, 60, 30 } },
        { "Triplet", { 80, 13, 30, 30 } },
        { "Dotted", { 80, 49, 30, 30 } },
        { "Percentage", { 167, 1, 30, 30 } },       // strip.right 175 - 8
        // displays
        { "meters", { 272, 204, 40, 92 } },         // input gain's right edge from its row (280) - 8
        { "levelLed", { 629, 215, 12, 12 } },       // 235 - 19.8 = 215.2
        { "modIndicator", { 177, 112, 15, 72 } },   // 175 + 10 - 15 + 7.5 = 177.5
    };
    for (const auto& [id, bounds] : expected)
        EXPECT_EQ (panelAt820()[id], bounds) << id;

    // 23 knobs, 12 buttons, the strip, the box and three displays: nothing more, nothing less.
    EXPECT_EQ (panelAt820().controls.size(), std::size (expected));
}

TEST (MainPanelLayout, UnknownControlHasNoBounds)
{
    EXPECT_TRUE (panelAt820()["Feedbak"].isEmpty());
}

// The oscilloscope lies over the middle of the upper two rows, so no section may reach into it.
TEST (MainPanelLayout, MiddleOfUpperRowsStaysFree)
{
    const Rect middle (270, 0, 550 - 270, 194);
    for (int k = 0; k < MainPanelLayout::numSections; ++k)
        EXPECT_FALSE (panelAt820().sections[(size_t) k].intersects (middle)) << "section " << k;
}

// Pitch mode: toggle centre x 100, strip centre y 46, box centre x 77 + 16 = 93, Pitch's right edge 85.
TEST (MainPanelConnectors, PitchModeJunction)
{
    using Line = juce::Line<float>;
    using Point = juce::Point<float>;

    const auto off = MainPanelConnectors::compute (panelAt820(), true, false, false);
    EXPECT_EQ (off.lines, (std::vector<Line> { { 100, 54, 100, 46 }, { 85, 46, 100, 46 } }));
    EXPECT_EQ (off.dots, (std::vector<Point> { { 98, 54 }, { 83, 44 }, { 98, 44 } }));

    const auto on = MainPanelConnectors::compute (panelAt820(), true, true, false);
    EXPECT_EQ (on.lines, (std::vector<Line> { { 100, 54, 100, 46 }, { 85, 46, 100, 46 }, { 93, 33, 93, 46 } }));
    EXPECT_EQ (on.dots, (std::vector<Point> { { 98, 54 }, { 83, 44 }, { 98, 44 }, { 91, 31 }, { 91, 44 } }));
}

// Free mode: "%" centre x 182 and bottom 31, Var/Del2 at x 195 with centre y 46.
TEST (MainPanelConnectors, FreeModeVariationLine)
{
    const auto free = MainPanelConnectors::compute (panelAt820(), false, false, true);
    EXPECT_EQ (free.lines, (std::vector<juce::Line<float>> { { 182, 31, 182, 46 }, { 195, 46, 182, 46 } }));
    EXPECT_EQ (free.dots, (std::vector<juce::Point<float>> { { 180, 32 }, { 193, 44 }, { 180, 44 } }));
}

TEST (MainPanelConnectors, SyncModeDrawsNone)
{
    const auto sync = MainPanelConnectors::compute (panelAt820(), false, true, false);
    EXPECT_TRUE (sync.lines.empty());
    EXPECT_TRUE (sync.dots.empty());
}
