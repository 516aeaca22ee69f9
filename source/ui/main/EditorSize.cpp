#include "ui/main/EditorSize.h"

namespace EditorSize
{
juce::Rectangle<int> boundsForScale (float scale)
{
    const float w = (float) logicalWidth * scale;
    const float h = scale * (float) logicalHeight;
    // The width is rounded: a stored scale is width / 820 in single precision, and truncating 820 times it
    // gives one pixel less for some widths, so such an editor would shrink at every reopening.
    return { 0, 0, juce::roundToInt (w), (int) h };
}

float scaleForWidth (int width)
{
    return (float) width / (float) logicalWidth;
}

juce::AffineTransform transformForScale (float scale)
{
    return juce::AffineTransform::scale (scale);
}

void configure (juce::ComponentBoundsConstrainer& constrainer)
{
    constrainer.setFixedAspectRatio (aspectRatio);
    constrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
}

juce::AffineTransform InstanceScale::resized (int editorWidth)
{
    const float scale = scaleForWidth (editorWidth);
    stored.store (scale);
    return transformForScale (scale);
}
} // namespace EditorSize
