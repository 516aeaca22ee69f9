#include "ui/main/EditorSize.h"

#include <cmath>

namespace EditorSize
{
namespace
{
// The fewest whole pixels that hold `exact`. A stored scale is a side divided by 820 or 620 in single
// precision, so 820 or 620 times it can come out a hair above the whole number it stood for; sides at the
// ratio are whole or at least 1/41 of a pixel above a whole number, so a hundredth is safe to ignore.
int wholePixelsFor (double exact)
{
    return (int) std::ceil (exact - 0.01);
}

float offsetFor (int available, double used)
{
    return (float) std::floor (juce::jmax (0.0, ((double) available - used) / 2.0));
}
} // namespace

juce::Rectangle<int> boundsForScale (float scale)
{
    return { 0, 0, wholePixelsFor ((double) logicalWidth * scale), wholePixelsFor ((double) logicalHeight * scale) };
}

float scaleForSize (int width, int height)
{
    const float fit = juce::jmin ((float) width / (float) logicalWidth, (float) height / (float) logicalHeight);
    return juce::jlimit (minScale, maxScale, fit);
}

juce::AffineTransform placementFor (int width, int height, float scale)
{
    return juce::AffineTransform::scale (scale).translated (offsetFor (width, (double) logicalWidth * scale),
                                                            offsetFor (height, (double) logicalHeight * scale));
}

void configure (juce::ComponentBoundsConstrainer& constrainer)
{
    constrainer.setFixedAspectRatio (aspectRatio);
    constrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
}

void Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                               const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                               bool isStretchingBottom, bool isStretchingRight)
{
    if (userResizing)
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
}

juce::AffineTransform InstanceScale::resized (int editorWidth, int editorHeight)
{
    const float scale = scaleForSize (editorWidth, editorHeight);
    stored.store (scale);
    return placementFor (editorWidth, editorHeight, scale);
}
} // namespace EditorSize
