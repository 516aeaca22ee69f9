#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Size rules of the editor window. The main window is always laid out at 820 x 620 and scaled as a whole;
// the editor keeps that ratio between 205 x 155 and 1640 x 1240 (scales 0.25 to 2). The scale belongs to
// the plug-in instance, so a reopened editor comes back at the size it was left at.
namespace EditorSize
{
constexpr int logicalWidth = 820;
constexpr int logicalHeight = 620;
constexpr int minWidth = 205;
constexpr int minHeight = 155;
constexpr int maxWidth = 1640;
constexpr int maxHeight = 1240;
constexpr double aspectRatio = (double) logicalWidth / (double) logicalHeight;

// The editor size for a scale: both products in single precision, the width rounded, the height truncated.
juce::Rectangle<int> boundsForScale (float scale);

// The scale that an editor width stands for (the height is not used).
float scaleForWidth (int width);

// The scaling that makes the 820 x 620 main window cover an editor drawn at the given scale.
juce::AffineTransform transformForScale (float scale);

// Fixed ratio first, then the limits.
void configure (juce::ComponentBoundsConstrainer& constrainer);

// The instance's scale as the editor sees it: where a new editor opens, and what a resize stores.
class InstanceScale
{
public:
    explicit InstanceScale (std::atomic<float>& storedScale) : stored (storedScale) {}

    juce::Rectangle<int> openingBounds() const { return boundsForScale (stored.load()); }

    // Records the scale of the new width and returns the main window's transform.
    juce::AffineTransform resized (int editorWidth);

    bool isDefaultSize() const { return stored.load() == 1.0f; }

private:
    std::atomic<float>& stored;
};
} // namespace EditorSize
