/*
 * Checks the editor's size rules without a window. `boundsForScale` turns a scale into whole-pixel
 * bounds for the 820 x 620 window. `InstanceScale` reads the instance's atomic scale for
 * `openingBounds` and writes it back from `resized`, which also returns the transform that draws
 * the window. `configure` sets up a JUCE constrainer, whose sizes are then fed through `resized`
 * and `openingBounds` and must survive the round trip.
 */
#include "ui/main/EditorSize.h"

#include <gtest/gtest.h>

using EditorSize::boundsForScale;

// Each side the fewest whole pixels that hold the window at that scale.
TEST (EditorSize, SizeForScale)
{
    // The last two scales come from one side, so that side is exact and the other is rounded up
    // from a fraction.
    const std::tuple<float, int, int> cases[] = {
        { 1.0f, 820, 620 },   { 1.5f, 1230, 930 }, { 0.5f, 410, 310 },   { 0.25f, 205, 155 },
        { 2.0f, 1640, 1240 }, { 1.37f, 1124, 850 },  // 1123.4 and 849.4
        { 1061.0f / 620.0f, 1404, 1061 },            // 1403.26 and 1061
        { 1000.0f / 820.0f, 1000, 757 },             // 1000 and 756.1
    };
    for (const auto& [scale, w, h] : cases)
        EXPECT_EQ (boundsForScale (scale), juce::Rectangle<int> (0, 0, w, h)) << scale;
}

TEST (EditorSize, NewEditorOpensAtScaleOneAndReopensAtTheLastScale)
{
    std::atomic<float> instanceScale { 1.0f };  // as a new instance holds it
    {
        EditorSize::InstanceScale editor (instanceScale);
        EXPECT_EQ (editor.openingBounds(), juce::Rectangle<int> (0, 0, 820, 620));
        EXPECT_TRUE (editor.isDefaultSize());
        // The scale is 1230 / 820 = 930 / 620 = 1.5.
        editor.resized (1230, 930);  // the corner dragged to 1230 x 930
        EXPECT_FALSE (editor.isDefaultSize());
    }
    EXPECT_EQ (instanceScale.load(), 1.5f);
    EditorSize::InstanceScale reopened (instanceScale);
    EXPECT_EQ (reopened.openingBounds(), juce::Rectangle<int> (0, 0, 1230, 930));
}

// Any size the corner gives (JUCE's constrainer at the 820:620 ratio, dragged by its right or its bottom
// edge) comes back unchanged at every reopening, and is shown at the scale it was stored at.
TEST (EditorSize, ReopeningKeepsEverySizeTheCornerGives)
{
    juce::ComponentBoundsConstrainer constrainer;
    // The ratio and limits come only from `configure`; the cases below show 205 x 155 to 1640 x
    // 1240.
    EditorSize::configure (constrainer);
    const juce::Rectangle<int> old (0, 0, 820, 620), screen (0, 0, 5000, 5000);

    std::atomic<float> instanceScale { 1.0f };
    EditorSize::InstanceScale editor (instanceScale);
    // Stores a size's scale, then reopens and resizes to the opened bounds three times. This
    // catches rounding that grows or shrinks a side on each reopening, or a scale that drifts.
    const auto leaveAndReopen = [&] (juce::Rectangle<int> left) {
        editor.resized (left.getWidth(), left.getHeight());
        const float shown = instanceScale.load();
        for (int reopening = 0; reopening < 3; ++reopening)
        {
            const auto opened = editor.openingBounds();
            if (opened != left)
                return ::testing::AssertionFailure() << "left at " << left.toString() << ", reopened at " << opened.toString();
            editor.resized (opened.getWidth(), opened.getHeight());
            if (instanceScale.load() != shown)
                return ::testing::AssertionFailure() << left.toString() << " shown at " << shown << ", then at " << instanceScale.load();
        }
        return ::testing::AssertionSuccess();
    };

    for (int width = EditorSize::minWidth; width <= EditorSize::maxWidth; ++width)
    {
        juce::Rectangle<int> bounds (0, 0, width, 620);
        // Only the right edge stretches, so the constrainer keeps the width and derives the
        // height. For width 1000 it gives 756; the stored scale is min(1000 / 820, 756 / 620) =
        // 756 / 620, and 820 x that = 999.87 reopens as 1000.
        constrainer.checkBounds (bounds, old, screen, false, false, false, true);
        ASSERT_EQ (bounds.getWidth(), width);
        EXPECT_TRUE (leaveAndReopen (bounds.withZeroOrigin()));
    }
    for (int height = EditorSize::minHeight; height <= EditorSize::maxHeight; ++height)
    {
        juce::Rectangle<int> bounds (0, 0, 820, height);
        // Only the bottom edge stretches. Height 1000 gives width 1323; the stored scale is 1000 /
        // 620 = 1.6129, below 1323 / 820, and 820 x 1.6129 = 1322.6 reopens as 1323.
        constrainer.checkBounds (bounds, old, screen, false, false, true, false);
        ASSERT_EQ (bounds.getHeight(), height);
        EXPECT_TRUE (leaveAndReopen (bounds.withZeroOrigin()));
    }
}

TEST (EditorSize, HalfScaleDrawsTheWholeWindowAtHalfSize)
{
    std::atomic<float> instanceScale { 1.0f };
    EditorSize::InstanceScale editor (instanceScale);
    const auto transform = editor.resized (410, 310);
    EXPECT_EQ (instanceScale.load(), 0.5f);
    // The returned transform must map the whole 820 x 620 logical window onto the 410 x 310
    // editor.
    const auto covered = juce::Rectangle<float> (0, 0, 820, 620).transformedBy (transform);
    EXPECT_EQ (covered, juce::Rectangle<float> (0, 0, 410, 310));
}

TEST (EditorSize, ConstrainerKeepsRatioAndLimits)
{
    juce::ComponentBoundsConstrainer constrainer;
    EditorSize::configure (constrainer);
    const juce::Rectangle<int> old (0, 0, 820, 620), screen (0, 0, 5000, 5000);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> asked;
        bool bottom, right;
        int w, h;
    };
    // When the bottom edge asks for 1300, the height is cut to the 1240 maximum and the width
    // follows the ratio to 1640.
    const Case cases[] = {
        { "corner past the maximum", { 0, 0, 3000, 2000 }, true, true, 1640, 1240 },
        { "corner below the minimum", { 0, 0, 100, 50 }, true, true, 205, 155 },
        { "right edge only", { 0, 0, 1000, 620 }, false, true, 1000, 756 },  // 1000 * 620 / 820 = 756.1
        { "bottom edge only", { 0, 0, 820, 1000 }, true, false, 1323, 1000 },  // 1000 * 820 / 620 = 1322.6
        { "bottom edge past the maximum", { 0, 0, 820, 1300 }, true, false, 1640, 1240 },
    };
    for (const auto& c : cases)
    {
        auto bounds = c.asked;
        constrainer.checkBounds (bounds, old, screen, false, false, c.bottom, c.right);
        EXPECT_EQ (bounds.getWidth(), c.w) << c.what;
        EXPECT_EQ (bounds.getHeight(), c.h) << c.what;
    }
}
