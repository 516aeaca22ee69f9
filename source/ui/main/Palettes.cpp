/*
 * Holds the five colour schemes in one table and copies a chosen row into the shared Palette
 * colours; names() lists the rows in the same order, so a menu built from it lines up with the
 * indices that apply() takes.
 */
#include "ui/main/Palettes.h"

#include "ui/controls/Palette.h"

namespace Palettes
{
const std::array<Scheme, count>& schemes()
{
    // primary, secondary, text, selection, scope, background, panel
    static const std::array<Scheme, count> table { {
        { "Default (Red)", 0xFFFC373F, 0xFFF5F5F5, 0xFF2F4F4F, 0xFF808080, 0xFFFC373F, 0xFF292D2F, 0xFF333739 },
        { "Blue", 0xFF52AAFF, 0xFFF5F5F5, 0xFF555555, 0xFFD3D3D3, 0xFF52AAFF, 0xFF333739, 0xFF292D2F },
        { "Pastel 1", 0xFF986826, 0xFFF5F5F5, 0xFF2F4F4F, 0xFF808080, 0xFF986826, 0xFF2D282B, 0xFF252023 },
        { "Pastel 2", 0xFFBC552A, 0xFFF5F5F5, 0xFF2F4F4F, 0xFF808080, 0xFFBC552A, 0xFF232123, 0xFF2B292B },
        { "Monochromatic", 0xFF7A7A70, 0xFF666666, 0xFF2F4F4F, 0xFF808080, 0xFF7A7A70, 0xFF000000, 0xFF141414 },
    } };
    return table;
}

bool apply (int index)
{
    // The range is checked before any colour is written, so a bad stored value leaves all seven
    // colours as they were.
    if (index < 0 || index >= count)
        return false;

    // Index 2 picks the third row, "Pastel 1"; each packed ARGB value becomes a juce::Colour.
    const auto& s = schemes()[(size_t) index];
    Palette::primaryColour = juce::Colour (s.primary);
    Palette::secondaryColour = juce::Colour (s.secondary);
    Palette::textColour = juce::Colour (s.text);
    Palette::selectionColour = juce::Colour (s.selection);
    Palette::scopeColour = juce::Colour (s.scope);
    Palette::backgroundColour = juce::Colour (s.background);
    Palette::panelColour = juce::Colour (s.panel);
    return true;
}

juce::StringArray names()
{
    juce::StringArray result;
    // The names come out in table order, so position 0 of the result is the name for index 0.
    for (const auto& s : schemes())
        result.add (s.name);
    return result;
}
} // namespace Palettes
