/*
 * Draws a rounded panel holding a logo and, on a press, shows an AboutComponent over the owner
 * window. The logo is built once in the constructor from stroked rings and text outlines and is
 * scaled into an inset area at each paint. The hover flag only changes the panel colour. resized
 * sizes the overlay to the owner's current size.
 */
#include "ui/main/AboutButton.h"

#include "ui/controls/EmbeddedTypeface.h"
#include "ui/controls/Palette.h"

AboutButton::AboutButton (juce::Component& ownerWindow) : owner (ownerWindow), logo (createLogo())
{
    setOpaque (true);
}

AboutButton::~AboutButton() = default;

std::unique_ptr<juce::Drawable> AboutButton::createLogo()
{
    // The frame's bounds become the drawable's bounds, so the whole frame is fitted, not just the
    // mark.
    const juce::Rectangle<float> frame (0.0f, 0.0f, 2604.0f, 872.0f);
    // The button fills its width with the frame and crops above and below, so the mark keeps to the
    // middle band.
    const float midY = frame.getCentreY();

    juce::Path rings;
    // Three rings centred on midY, shrinking from left to right; the first spans x 180 to 480.
    for (const auto& [x, r] : { std::pair { 330.0f, 150.0f }, { 500.0f, 110.0f }, { 640.0f, 72.0f } })
        rings.addEllipse (x - r, midY - r, 2.0f * r, 2.0f * r);
    juce::Path mark;
    // Stroking 34 wide turns the circles into ring-shaped outlines, which the white fill below
    // draws as lines.
    juce::PathStrokeType (34.0f).createStrokedPath (mark, rings);

    juce::SharedResourcePointer<EmbeddedTypeface> face;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (face->typeface).withHeight (100.0f).withExtraKerningFactor (0.12f),
                          "BRELLVANE", 0.0f, 0.0f);
    juce::Path word;
    glyphs.createPath (word);
    // The word is fitted, centred and keeping its proportions, into a box starting at x 820, to
    // the right of the last ring, which ends near x 729 with its stroke.
    const juce::Rectangle<float> wordArea (820.0f, midY - 130.0f, 1640.0f, 260.0f);
    word.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                             .getTransformToFit (word.getBounds(), wordArea));
    mark.addPath (word);

    auto composite = std::make_unique<juce::DrawableComposite>();
    juce::Path framePath;
    framePath.addRectangle (frame);
    auto frameShape = std::make_unique<juce::DrawablePath>();
    frameShape->setPath (framePath);
    // The invisible frame shape makes the composite's bounds the whole frame.
    frameShape->setFill (juce::Colours::transparentBlack);
    auto markShape = std::make_unique<juce::DrawablePath>();
    markShape->setPath (mark);
    markShape->setFill (juce::Colours::white);
    composite->addAndMakeVisible (frameShape.release());
    composite->addAndMakeVisible (markShape.release());
    composite->resetContentAreaAndBoundingBoxToFitChildren();
    return composite;
}

juce::Colour AboutButton::hoverColour (juce::Colour panel)
{
    return panel.withLightness (0.5f).withAlpha (1.0f);
}

void AboutButton::mouseEnter (const juce::MouseEvent&)
{
    isMouseOver = true;
    repaint();
}

void AboutButton::mouseExit (const juce::MouseEvent&)
{
    isMouseOver = false;
    repaint();
}

void AboutButton::mouseDown (const juce::MouseEvent&)
{
    aboutComponent.showOver (owner);
    // The hover flag is cleared at once so the button is drawn unhovered under the overlay.
    isMouseOver = false;
    repaint();
}

void AboutButton::paint (juce::Graphics& g)
{
    g.fillAll (Palette::backgroundColour);
    g.setColour (isMouseOver ? hoverColour (Palette::panelColour) : Palette::panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);

    // An 8 px inset on each side, clamped to zero for buttons under 16 px.
    const auto area = juce::Rectangle<int> (8, 8, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 16, 0));
    // fillDestination scales by the larger of the two factors: in a 200 x 40 area, 200 / 2604
    // beats 40 / 872, so the frame is drawn about 67 px tall and overflows the area above and
    // below.
    logo->drawWithin (g, area.toFloat(), juce::RectanglePlacement (juce::RectanglePlacement::fillDestination), 1.0f);
}

void AboutButton::resized()
{
    // The overlay takes the owner's full size, but only when this button is resized.
    aboutComponent.setBounds (0, 0, owner.getWidth(), owner.getHeight());
}
