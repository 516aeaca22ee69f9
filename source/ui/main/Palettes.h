#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The five colour schemes of the main menu's "Palette" sub-menu. Menu item IDs are the index + 1; the
// stored choice ("UI_PALETTE") is the index.
namespace Palettes
{
struct Scheme
{
    const char* name;
    juce::uint32 primary, secondary, text, selection, scope, background, panel;
};

constexpr int count = 5;

const std::array<Scheme, count>& schemes();

// Writes the seven Palette colours for index 0 .. 4 and returns true. Any other value (a settings file
// edited by hand, or written by a build that stored menu IDs) leaves the colours as they are.
bool apply (int index);

// The menu texts in index order.
juce::StringArray names();
} // namespace Palettes
