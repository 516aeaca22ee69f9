#include "ui/main/EditorSize.h"

#include <gtest/gtest.h>

using EditorSize::boundsForScale;

TEST (EditorSize, SizeForScale)
{
    const std::tuple<float, int, int> cases[] = {
        { 1.0f, 820, 620 },   { 1.5f, 1230, 930 }, { 0.5f, 410, 310 },   { 0.25f, 205, 155 },
        { 2.0f, 1640, 1240 }, { 1.37f, 1123, 849 },  // 1123.4 and 849.4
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
        editor.resized (1230);  // the corner dragged to 1230 x 930
        EXPECT_FALSE (editor.isDefaultSize());
    }
    EXPECT_EQ (instanceScale.load(), 1.5f);
    EditorSize::InstanceScale reopened (instanceScale);
    EXPECT_EQ (reopened.openingBounds(), juce::Rectangle<int> (0, 0, 1230, 930));
}

// Any width the user leaves the editor at comes back unchanged, however often it is reopened.
TEST (EditorSize, ReopeningKeepsEveryWidth)
{
    std::atomic<float> instanceScale { 1.0f };
    EditorSize::InstanceScale editor (instanceScale);
    for (int width = EditorSize::minWidth; width <= EditorSize::maxWidth; ++width)
    {
        editor.resized (width);
        EXPECT_EQ (editor.openingBounds().getWidth(), width);
    }
}

TEST (EditorSize, HalfScaleDrawsTheWholeWindowAtHalfSize)
{
    std::atomic<float> instanceScale { 1.0f };
    EditorSize::InstanceScale editor (instanceScale);
    const auto transform = editor.resized (410);
    EXPECT_EQ (instanceScale.load(), 0.5f);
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
