#pragma once

#include "ui/controls/Palette.h"
#include "ui/support/UiTestSupport.h"

namespace uitest
{
// A press and release at one point, as the framework delivers a click.
inline void click (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {})
{
    c.mouseDown (mouseEvent (c, pos, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1, pos));
    c.mouseUp (mouseEvent (c, pos, mods, 1, pos));
}

// Pixels of an image region (logical coordinates at the snapshot's scale) near a colour.
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, float scale = 1.0f,
                      int tolerance = 2)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (pixelAt (image, x, y, scale), colour, tolerance) ? 1 : 0;
    return n;
}

// Puts the seven palette colours back when a test that changed them ends.
struct PaletteRestorer
{
    juce::Colour primary = Palette::primaryColour, secondary = Palette::secondaryColour, text = Palette::textColour,
                 selection = Palette::selectionColour, scope = Palette::scopeColour,
                 background = Palette::backgroundColour, panel = Palette::panelColour;
    ~PaletteRestorer()
    {
        Palette::primaryColour = primary;
        Palette::secondaryColour = secondary;
        Palette::textColour = text;
        Palette::selectionColour = selection;
        Palette::scopeColour = scope;
        Palette::backgroundColour = background;
        Palette::panelColour = panel;
    }
};
} // namespace uitest
