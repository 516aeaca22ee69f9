#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Size rules of the editor window. The main window is always laid out at 820 x 620 and scaled as a whole;
// the editor keeps that ratio between 205 x 155 and 1640 x 1240 (scales 0.25 to 2) when the user resizes it.
// A host may still give it any size (a maximised or tiled window): the main window is then drawn at the
// largest scale at which it fits whole, centred, and the rest is the window's background. The scale belongs
// to the plug-in instance, so a reopened editor comes back at the scale it was shown at.
namespace EditorSize
{
constexpr int logicalWidth = 820;
constexpr int logicalHeight = 620;
constexpr int minWidth = 205;
constexpr int minHeight = 155;
constexpr int maxWidth = 1640;
constexpr int maxHeight = 1240;
constexpr float minScale = 0.25f;
constexpr float maxScale = 2.0f;
constexpr double aspectRatio = (double) logicalWidth / (double) logicalHeight;

// The editor size for a scale: each side the fewest whole pixels that hold the main window at that scale.
// Every size at the ratio (as the corner or a host gives it) comes back from the scale it is shown at.
juce::Rectangle<int> boundsForScale (float scale);

// The scale the main window is shown at in an editor of this size: the largest at which it fits whole,
// within minScale .. maxScale.
float scaleForSize (int width, int height);

// The main window's transform in an editor of this size, drawn at `scale`: scaled, and moved by whole
// pixels to the middle of the editor; from the top-left corner along a side that it does not fit.
juce::AffineTransform placementFor (int width, int height, float scale);

// Fixed ratio first, then the limits.
void configure (juce::ComponentBoundsConstrainer& constrainer);

// The editor's constrainer. The ratio and the limits hold while the user drags a resize corner or border
// (between its resizeStart and resizeEnd). A size given otherwise, as the LV2 wrapper and the Standalone's
// window pass on their window's size, stays as given, as the VST3 wrapper's does: the editor fits the main
// window into it. VST3 hosts that ask the editor's constraints first are told the ratio and the limits.
class Constrainer : public juce::ComponentBoundsConstrainer
{
public:
    Constrainer() { configure (*this); }

    void resizeStart() override { userResizing = true; }
    void resizeEnd() override { userResizing = false; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    bool userResizing = false;
};

// The instance's scale as the editor sees it: where a new editor opens, and what a resize stores.
class InstanceScale
{
public:
    explicit InstanceScale (std::atomic<float>& storedScale) : stored (storedScale) {}

    juce::Rectangle<int> openingBounds() const { return boundsForScale (stored.load()); }

    // Records the scale shown at the new size and returns the main window's transform.
    juce::AffineTransform resized (int editorWidth, int editorHeight);

    bool isDefaultSize() const { return stored.load() == 1.0f; }

private:
    std::atomic<float>& stored;
};
} // namespace EditorSize
