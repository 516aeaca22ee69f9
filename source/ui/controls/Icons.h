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
} // namespace Icons
