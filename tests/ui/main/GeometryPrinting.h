#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

// Readable failure messages for the layout tables: GoogleTest finds these through the argument's namespace.
namespace juce
{
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << ", " << r.getHeight() << ")";
}

template <typename T>
void PrintTo (const Point<T>& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

template <typename T>
void PrintTo (const Line<T>& l, std::ostream* os)
{
    *os << "(" << l.getStartX() << ", " << l.getStartY() << ") - (" << l.getEndX() << ", " << l.getEndY() << ")";
}
} // namespace juce
