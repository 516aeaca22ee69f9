#pragma once

#include "ui/controls/Palette.h"

#include <array>

namespace maintest
{
// The seven process-wide colours in table order: primary, secondary, text, selection, scope, background, panel.
inline std::array<juce::uint32, 7> currentColours()
{
    return { Palette::primaryColour.getARGB(), Palette::secondaryColour.getARGB(), Palette::textColour.getARGB(),
             Palette::selectionColour.getARGB(), Palette::scopeColour.getARGB(),
             Palette::backgroundColour.getARGB(), Palette::panelColour.getARGB() };
}

// Puts the colours back after a test that chose a palette: they are shared by the whole test program.
struct ScopedPalette
{
    std::array<juce::Colour, 7> saved { Palette::primaryColour,   Palette::secondaryColour, Palette::textColour,
                                        Palette::selectionColour, Palette::scopeColour,     Palette::backgroundColour,
                                        Palette::panelColour };
    ~ScopedPalette()
    {
        Palette::primaryColour = saved[0];
        Palette::secondaryColour = saved[1];
        Palette::textColour = saved[2];
        Palette::selectionColour = saved[3];
        Palette::scopeColour = saved[4];
        Palette::backgroundColour = saved[5];
        Palette::panelColour = saved[6];
    }
};
} // namespace maintest
