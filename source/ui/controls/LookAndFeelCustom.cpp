/*
 * Paints the editor's controls in Palette colours on top of the framework's V4 look, with the
 * embedded face as the default sans-serif font. Colours are read at draw time, and sizes come from
 * the bounds passed in, with negative widths clamped to zero.
 */
#include "ui/controls/LookAndFeelCustom.h"

#include "ui/controls/Palette.h"

using namespace juce;

LookAndFeel_V4::ColourScheme LookAndFeelCustom::darkScheme()
{
    return { 0xFF323E44, 0xFF263238, 0xFF323E44, 0xFF8E989B, 0xFFFFFFFF,
             0xFF42A2C8, 0xFFFFFFFF, 0xFF181F22, 0xFFFFFFFF };
}

LookAndFeelCustom::LookAndFeelCustom()
    : LookAndFeel_V4 (darkScheme())
{
    // face is a member, so it is constructed before this body runs and the shared typeface already
    // exists here.
    useEmbeddedTypeface (*this, *face);
}

//==============================================================================
void LookAndFeelCustom::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool isHighlighted,
                                              bool isDown)
{
    // The passed colour is ignored on purpose: every text button follows the palette.
    auto colour = Palette::primaryColour.withMultipliedAlpha (0.25f);
    // The resting fill is primary at 25% alpha. Hovering without pressing drops it to 15%, and a
    // press or an on toggle uses the full primary colour.
    if (isHighlighted && ! isDown)
        colour = colour.withMultipliedAlpha (0.6f);
    if (isDown || button.getToggleState())
        colour = Palette::primaryColour;

    const int width = jmax (button.getWidth() - 6, 0);
    const int height = jmax (button.getHeight() - 6, 0);
    g.setColour (colour);
    // The fill is drawn 3 px inside the button with a corner size of half the full height. The
    // path clamps corners to half the smaller side, so a 30 px button gets a 24 px high pill with
    // fully round ends.
    g.fillRoundedRectangle (3.0f, 3.0f, (float) width, (float) height, (float) (button.getHeight() / 2));
}

Font LookAndFeelCustom::getTextButtonFont (TextButton&, int buttonHeight)
{
    // The font is 60% of the button height, capped at 18: a 20 px button gets 12, and anything
    // from 30 px up gets 18.
    return Font (jmin (0.6f * (float) buttonHeight, 18.0f));
}

void LookAndFeelCustom::drawButtonText (Graphics& g, TextButton& button, bool isHighlighted, bool isDown)
{
    LookAndFeel_V2::drawButtonText (g, button, isHighlighted, isDown);
}

void LookAndFeelCustom::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor&)
{
    g.setColour (Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);
}

void LookAndFeelCustom::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor&)
{
    Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 12.0f);
    g.setColour (Colours::black);
    g.strokePath (outline, PathStrokeType (0.8f, PathStrokeType::mitered, PathStrokeType::butt));
}

//==============================================================================
void LookAndFeelCustom::drawPopupMenuBackground (Graphics& g, int, int)
{
    g.fillAll (Palette::panelColour);
}

void LookAndFeelCustom::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const String& text, const String& shortcutKeyText, const Drawable* icon,
                                           const Colour* textColourToUse)
{
    if (isSeparator)
    {
        // An engraved line: a dark row with a light row under it.
        const int y = area.getY() + area.getHeight() / 2 - 1;
        // The dark row sits one pixel above the vertical middle, with 5 px left clear at each end.
        // A 10 px row at top 0 puts it at y 4 and the light row at y 5.
        const int x = area.getX() + 5, w = jmax (area.getWidth() - 10, 0);
        g.setColour (Colours::black.withAlpha ((uint8) 0x33));
        g.fillRect (x, y, w, 1);
        g.setColour (Colours::white.withAlpha ((uint8) 0x66));
        g.fillRect (x, y + 1, w, 1);
        return;
    }

    auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (PopupMenu::textColourId);
    const auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (Palette::selectionColour);
        g.fillRect (r);
        textColour = findColour (PopupMenu::highlightedTextColourId);
    }

    g.setColour (textColour);
    // Opacity applies to the colour just set, so an inactive item draws its text, tick, arrow and
    // shortcut at 30%.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    const float maxHeight = (float) area.getHeight() / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight (maxHeight);
    g.setFont (font);

    // The icon column is 5/4 of the row height but never wider than the row, and text starts after
    // it whether or not an icon or tick is drawn. A 40 px row gives a 50 px column and, after the
    // 12 px inset, a 26 x 16 icon box.
    const int iconWidth = jmin (r.getWidth(), (int) ((float) r.getHeight() * 5.0f / 4.0f));
    const auto iconArea = Rectangle<int> (r.getX(), r.getY(), iconWidth, r.getHeight()).reduced (12).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    const int textX = r.getX() + iconWidth;
    int textWidth = r.getWidth() - iconWidth;

    if (hasSubMenu)
    {
        const float arrowH = 0.6f * getPopupMenuFont().getAscent();
        // arrowH is truncated before the multiply. The box never exceeds the remaining text width,
        // so textWidth stays at zero or more.
        const int arrowBox = jmin (textWidth, (int) arrowH * 3);
        const float x = (float) (r.getRight() - arrowBox);
        const float cy = (float) (r.getY() + r.getHeight() / 2);
        Path arrow;
        arrow.addTriangle (x, cy - arrowH / 2.0f, x, cy + arrowH / 2.0f, x + 0.6f * arrowH, cy);
        g.fillPath (arrow);
        textWidth -= arrowBox;
    }

    // Keeps a 3 px right margin, but never takes more than the width that is left.
    textWidth -= jmin (3, textWidth);
    const Rectangle<int> textArea (textX, r.getY(), textWidth, r.getHeight());
    g.drawFittedText (text, textArea, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, textArea, Justification::centredRight, true);
    }
}

void LookAndFeelCustom::drawPopupMenuSectionHeader (Graphics& g, const Rectangle<int>& area,
                                                    const String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (Palette::secondaryColour);
    // The header is bold secondary-colour text, indented 12 px and bottom-aligned within the upper
    // 80% of the row.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), Justification::bottomLeft, 1);
}

//==============================================================================
void LookAndFeelCustom::drawComboBox (Graphics&, int, int, bool, int, int, int, int, ComboBox&)
{
    // Combo boxes are shown through the selector strips or stay hidden.
}

Font LookAndFeelCustom::getComboBoxFont (ComboBox&)
{
    return Font (24.0f);
}

void LookAndFeelCustom::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float startAngle, float endAngle, Slider& slider)
{
    // Leaves 10 px of margin on each side; the knob is a circle of half the smaller remaining
    // side, centred. For example, 80 x 100 gives 60 x 80 and radius 30.
    const float w = (float) jmax (width - 20, 0), h = (float) jmax (height - 20, 0);
    const float cx = (float) x + 10.0f + w / 2.0f, cy = (float) y + 10.0f + h / 2.0f;
    const float radius = jmin (w, h) / 2.0f;
    const float toAngle = startAngle + sliderPos * (endAngle - startAngle);
    // The track is at most 1.5 px thick, and the arc radius is pulled in by half the line width so
    // the stroke stays inside the radius. Disabled knobs draw at half alpha.
    const float lineWidth = jmin (radius / 2.0f, 1.5f);
    const float arcRadius = radius - lineWidth / 2.0f;
    const float alphaFactor = slider.isEnabled() ? 1.0f : 0.5f;

    Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (Palette::secondaryColour.withMultipliedAlpha (alphaFactor));
    g.strokePath (track, PathStrokeType (lineWidth, PathStrokeType::curved, PathStrokeType::rounded));

    // The pointer starts a little right of the centre line, which gives it a slight lean.
    Path pointer;
    pointer.addLineSegment (Line<float> (0.15f, -0.15f * radius, 0.0f, -0.8f * radius), 3.0f);
    g.setColour (Palette::primaryColour.withMultipliedAlpha (alphaFactor));
    // The pointer is built pointing straight up from the origin, 3 px thick from 0.15 to 0.8 of
    // the radius. It is then rotated to toAngle, where sliderPos 0.5 is midway between the end
    // angles, and moved to the centre.
    g.fillPath (pointer, AffineTransform::rotation (toAngle).translated (cx, cy));
}

//==============================================================================
void LookAndFeelCustom::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    g.setColour (Palette::backgroundColour);
    g.fillRect (0, 0, width, height);
    g.setColour (Colours::white);
    g.drawFittedText (text, 0, 0, width, height, Justification::centred, 2);
}

void LookAndFeelCustom::drawCallOutBoxBackground (CallOutBox&, Graphics& g, const Path& path, Image&)
{
    g.setColour (Palette::panelColour);
    g.fillPath (path);
    g.strokePath (path, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
}

float LookAndFeelCustom::getCallOutBoxCornerSize (const CallOutBox&)
{
    return 20.0f;
}
