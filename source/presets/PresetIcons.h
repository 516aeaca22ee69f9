#pragma once

#include "ui/controls/Icon.h"

// The preset bar's pictures, drawn as filled outlines on a 24 x 24 grid: the two arrows, the four command
// icons, the current-preset marker and the four folder kinds of the preset menu.
namespace PresetIcons
{
Icon previousArrow();
Icon nextArrow();

Icon addNew();       // a plus in a sheet
Icon overwrite();    // a sheet with an arrow coming down into it
Icon revealFolder(); // an open folder
Icon initialize();   // a circular arrow

Icon currentMarker(); // a dot

// A folder drawn filled when it holds the current preset, as an outline when it does not.
Icon folder (bool holdsCurrentPreset);

// The colour of a folder of the menu: the accent for the user's own tree, the plain text colour elsewhere.
juce::Colour folderColour (bool inUserTree);

// The icon as a drawable of one colour, fitted by its view box, for menus and drawable buttons.
std::unique_ptr<juce::Drawable> toDrawable (const Icon& icon, juce::Colour colour);
} // namespace PresetIcons
