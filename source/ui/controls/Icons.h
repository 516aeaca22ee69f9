#pragma once

#include "ui/controls/Icon.h"

// The editor's icons: white-on-nothing silhouettes drawn on a 24 x 24 grid, filled, fitted by their own
// bounds. Buttons colour them.
namespace Icons
{
Icon getOnOffIcon();  // power symbol: an open ring with a bar through the gap
Icon getMidiIcon();   // five-pin round connector
Icon getBurgerIcon(); // three bars
Icon getCloseIcon();  // diagonal cross

// Adds the outline of a stroke along line to target, so that every icon stays a plain filled shape.
void addStroke (juce::Path& target, const juce::Path& line, float thickness);
} // namespace Icons
