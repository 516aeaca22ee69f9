/*
 * Checks the geometry that MainWindowLayout::compute derives from a window width, and the
 * lock-outline and selector-mark helpers built on it. lockOutlines takes a MainPanelLayout for the
 * same width, a per-section locked array, the shown source's name and whether the About overlay is
 * up. It returns outline rectangles in window coordinates. selectorLockMarks turns the locked
 * source sections into one flag per selector button.
 */
#include "ui/main/MainWindowLayout.h"
#include "ui/main/GeometryPrinting.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

// W = 820, W / 2 = 410.
TEST (MainWindowLayout, ChildrenAt820)
{
    const auto l = MainWindowLayout::compute (820);
    const std::pair<const char*, Rect> expected[] = {
        { "presetBar", { 236, 5, 348, 50 } },      // 410 - 174
        { "mainPanel", { 0, 68, 820, 305 } },      // preset bar bottom 55 + 13
        { "oscilloscope", { 310, 68, 200, 200 } }, // 410 - 100
        { "lfoPanel", { 10, 373, 800, 235 } },     // main panel bottom 68 + 305
        { "lfoSelector", { 15, 0, 400, 40 } },     // half of 800
        { "aboutButton", { 660, 9, 150, 48 } },    // 820 - 160
        { "infoLine", { 0, 0, 348, 50 } },
        { "burgerButton", { 10, 13, 40, 40 } },    // 820 - 810, 9 + 24 - 20
        { "title", { 70, 9, 150, 48 } },           // burger right 50 + 20
    };
    // Listed in the same order as expected, so index i pairs each computed rectangle with its
    // expected one, and the name in expected labels any failure.
    const Rect actual[] = { l.presetBar, l.mainPanel,   l.oscilloscope, l.lfoPanel, l.lfoSelector,
                            l.aboutButton, l.infoLine, l.burgerButton, l.title };
    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (actual[i], expected[i].second) << expected[i].first;

    // 373 + 235 = 608: the panel's top plus its height.
    EXPECT_EQ (l.lfoPanel.getBottom(), 608) << "the modulation panel ends 12 above the window's bottom";
    // The source mask is exactly the modulation panel's rectangle, so a shown source's mask covers
    // that whole panel.
    EXPECT_EQ (l.sourceMask(), l.lfoPanel);
}

TEST (MainWindowLayout, OutlinesOfLockedSections)
{
    const auto window = MainWindowLayout::compute (820);
    // Main-panel sections are in panel coordinates; lockOutlines shifts them by the main panel's
    // top of 68 to reach window coordinates.
    const auto panel = MainPanelLayout::compute (820);

    std::array<bool, LockSections::numSections> locked {};
    locked[0] = locked[1] = true;  // the free and synced sets never get an outline of their own
    locked[2] = locked[8] = true;
    locked[13] = true;             // source 3

    // Section 2 (10, 0, 260, 92) and section 8 (400, 204, 140, 92) moved down by 68, then 1 pixel inside.
    const std::vector<Rect> sections { { 11, 69, 258, 90 }, { 401, 273, 138, 90 } };
    // Section 13 belongs to source 3, so with source 1 shown only the two main-panel outlines come
    // back, in section order.
    EXPECT_EQ (window.lockOutlines (panel, locked, "1", false), sections) << "source 1 shown, not locked";

    auto withSource = sections;
    // With source 3 shown, the modulation panel (10, 373, 800, 235) reduced by 1 is appended after
    // the main-panel outlines.
    withSource.push_back ({ 11, 374, 798, 233 });
    EXPECT_EQ (window.lockOutlines (panel, locked, "3", false), withSource);

    EXPECT_EQ (window.lockOutlines (panel, locked, "", false), sections) << "no source shown yet";
    // The About overlay suppresses every outline, even for sections that are locked.
    EXPECT_TRUE (window.lockOutlines (panel, locked, "3", true).empty()) << "About overlay visible";
}

// Without a source shown the band width section (10) must not be mistaken for the shown source's section.
TEST (MainWindowLayout, EmptySourceNameDrawsNoSourceOutline)
{
    const auto window = MainWindowLayout::compute (820);
    std::array<bool, LockSections::numSections> locked {};
    locked[10] = true;
    const std::vector<Rect> bandWidthOnly { { 731, 171, 78, 90 } };  // (730, 102 + 68, 80, 92) reduced by 1
    // Only the band width outline comes back; nothing is added around the modulation panel.
    EXPECT_EQ (window.lockOutlines (MainPanelLayout::compute (820), locked, "", false), bandWidthOnly);
}

TEST (MainWindowLayout, SelectorMarksFollowSourceSections)
{
    std::array<bool, LockSections::numSections> locked {};
    locked[10] = locked[12] = locked[18] = true;
    // Source sections run from 11, section 10 + n for source n: 12 marks button index 1, 18 marks
    // index 7, and 10, the band width section, marks nothing.
    const std::array<bool, 8> expected { false, true, false, false, false, false, false, true };
    EXPECT_EQ (MainWindowLayout::selectorLockMarks (locked), expected);
}
