/*
 * Builds the editor's icons as paths on a 24 x 24 grid. Any line work is first turned into its
 * stroke outline by addStroke, so every icon reaches filled() as a plain shape with fill style.
 */
#include "ui/controls/Icons.h"

namespace
{
Icon filled (juce::Path p)
{
    Icon icon;
    icon.path = std::move (p);
    icon.style = Icon::fill;
    icon.strokeWidth = 1.0f;
    return icon;
}
} // namespace

namespace Icons
{
void addStroke (juce::Path& target, const juce::Path& line, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line);
    target.addPath (outline);
}

Icon getOnOffIcon()
{
    constexpr float gap = 0.65f; // half the opening at the top, in radians
    juce::Path ring;
    // Arc angles run clockwise from twelve o'clock, so going from gap to twoPi - gap leaves a 1.3
    // radian opening centred at the top, where the bar at x 10.7..13.3 sits.
    ring.addCentredArc (12.0f, 13.0f, 8.0f, 8.0f, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);
    juce::Path p;
    addStroke (p, ring, 2.6f);
    p.addRoundedRectangle (10.7f, 2.0f, 2.6f, 10.5f, 1.3f);
    return filled (p);
}

Icon getMidiIcon()
{
    juce::Path rim;
    rim.addEllipse (2.5f, 2.5f, 19.0f, 19.0f);
    juce::Path p;
    addStroke (p, rim, 2.2f);
    // Pins on the lower half, from the left through the bottom to the right, and the key at the top.
    for (int k = 0; k < 5; ++k)
    {
        // Each step turns 45 degrees on a 5.6 radius about (12, 12): k = 0 centres a pin at (17.6,
        // 12) and k = 2 at (12, 17.6); subtracting 1.4 centres the 2.8 circle.
        const float angle = juce::MathConstants<float>::halfPi * (1.0f + 0.5f * (float) k);
        p.addEllipse (12.0f + 5.6f * std::sin (angle) - 1.4f, 12.0f - 5.6f * std::cos (angle) - 1.4f, 2.8f, 2.8f);
    }
    p.addRoundedRectangle (10.3f, 4.6f, 3.4f, 2.2f, 0.8f);
    return filled (p);
}

Icon getBurgerIcon()
{
    juce::Path p;
    for (float y : { 5.0f, 10.75f, 16.5f })
        p.addRoundedRectangle (3.0f, y, 18.0f, 2.5f, 1.25f);
    return filled (p);
}

Icon getCloseIcon()
{
    juce::Path bar;
    // The bar is centred on the origin, so each rotation turns it about its own middle before the
    // translation moves it to (12, 12).
    bar.addRoundedRectangle (-1.3f, -9.5f, 2.6f, 19.0f, 1.3f);
    juce::Path p;
    const float quarter = juce::MathConstants<float>::pi * 0.25f;
    p.addPath (bar, juce::AffineTransform::rotation (quarter).translated (12.0f, 12.0f));
    p.addPath (bar, juce::AffineTransform::rotation (-quarter).translated (12.0f, 12.0f));
    return filled (p);
}
} // namespace Icons
