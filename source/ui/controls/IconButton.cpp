/*
 * Draws an Icon inside a button. paintButton gets the icon's placement transform, draws the
 * optional drawable, then fills or strokes the path in currentIconColour. Toggle-state changes
 * that arrive through the state Value repaint via the listener added in the constructor and
 * removed in the destructor.
 */
#include "ui/controls/IconButton.h"

IconButton::IconButton (const Icon& i, float scaleX, float scaleY, juce::Colour colour)
    : juce::Button ({}), icon (i), iconScaleX (scaleX), iconScaleY (scaleY), iconColour (colour)
{
    getToggleStateValue().addListener (this);
}

IconButton::~IconButton()
{
    getToggleStateValue().removeListener (this);
}

void IconButton::setIconColour (juce::Colour c)
{
    iconColour = c;
    repaint();
}

void IconButton::setOnColour (juce::Colour c)
{
    onColour = c;
    repaint();
}

juce::Colour IconButton::currentIconColour() const
{
    // The on colour takes precedence over enablement, so a disabled button that is toggled on
    // still draws its on colour, not half alpha.
    if (getClickingTogglesState() && getToggleState())
        return onColour;
    return isEnabled() ? iconColour : iconColour.withAlpha ((juce::uint8) 0x80);
}

void IconButton::paintButton (juce::Graphics& g, bool, bool isDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (isDown)
    {
        // 5/6 of each channel, truncated: a darker disc of the icon's own hue.
        auto darker = [] (juce::uint8 v) { return (juce::uint8) ((int) v * 5 / 6); };
        // For a white icon each channel goes from 255 to 212; the disc is drawn at alpha 0x40 and
        // inset by half a pixel.
        g.setColour (juce::Colour (darker (iconColour.getRed()), darker (iconColour.getGreen()),
                                   darker (iconColour.getBlue()), (juce::uint8) 0x40));
        g.fillEllipse (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    }

    const auto transform = icon.placement (w, h, iconScaleX, iconScaleY);

    // The drawable is stretched into the image of the whole button box under the same transform,
    // and the path is painted over it afterwards.
    if (icon.drawable != nullptr)
        icon.drawable->drawWithin (g, juce::Rectangle<float> (w, h).transformedBy (transform),
                                   juce::RectanglePlacement::stretchToFit, 1.0f);

    if (icon.path.isEmpty())
        return;

    g.setColour (currentIconColour());
    if (icon.style == Icon::stroke)
        g.strokePath (icon.path,
                      juce::PathStrokeType (icon.strokeWidth > 0.0f ? icon.strokeWidth : 1.5f,
                                            juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      transform);
    else
        g.fillPath (icon.path, transform);
}

void IconButton::valueChanged (juce::Value&)
{
    // The state can also change through the value (a shared or referred value); show it.
    repaint();
}
