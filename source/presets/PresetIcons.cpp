/*
 * Builds the preset bar's icons as paths on a 24 by 24 grid. Lines are made as open polylines and
 * handed to addStroke with a width. Shapes such as the dot and the plus bars are added directly.
 * filled wraps the result as a fill-style Icon with the grid as its view box, and toDrawable turns
 * an Icon into a one-colour drawable framed by that view box.
 */
#include "presets/PresetIcons.h"

#include "ui/controls/Icons.h"
#include "ui/controls/Palette.h"

namespace
{
Icon filled (juce::Path p)
{
    Icon icon;
    icon.path = std::move (p);
    icon.style = Icon::fill;
    icon.viewBox = { 0.0f, 0.0f, 24.0f, 24.0f };
    return icon;
}

using Icons::addStroke;

// An open line through the points.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    // The first point starts the path and each later one draws a line to it; an empty list gives
    // an empty path.
    bool first = true;
    for (const auto& point : points)
    {
        if (first)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
        first = false;
    }
    return p;
}

juce::Path chevron (bool pointsLeft)
{
    // For the left arrow the points are (15,6), (9,12) and (15,18), a V with its tip at x 9; the
    // right arrow mirrors it around x 12.
    const float tip = pointsLeft ? 9.0f : 15.0f, back = pointsLeft ? 15.0f : 9.0f;
    const auto line = polyline ({ { back, 6.0f }, { tip, 12.0f }, { back, 18.0f } });
    juce::Path p;
    addStroke (p, line, 2.4f);
    return p;
}

// A sheet with a folded corner, as an outline.
juce::Path sheet()
{
    // Traced from the fold: left along the top, down, across the bottom, up the right side to y
    // 7.5, diagonally back to the fold, then down and across for the crease.
    const auto edge = polyline ({ { 14.0f, 2.5f }, { 5.0f, 2.5f }, { 5.0f, 21.5f }, { 19.0f, 21.5f }, { 19.0f, 7.5f },
                                  { 14.0f, 2.5f }, { 14.0f, 7.5f }, { 19.0f, 7.5f } });
    juce::Path p;
    addStroke (p, edge, 1.8f);
    return p;
}

juce::Path folderShape (bool open)
{
    // Open: the front flap tilted down towards the viewer.
    auto p = open ? polyline ({ { 2.0f, 5.0f }, { 9.0f, 5.0f }, { 11.0f, 7.5f }, { 22.0f, 7.5f }, { 22.0f, 20.0f },
                                { 4.5f, 20.0f }, { 2.0f, 11.0f } })
                  : polyline ({ { 2.0f, 5.0f }, { 9.0f, 5.0f }, { 11.0f, 7.5f }, { 22.0f, 7.5f }, { 22.0f, 20.0f },
                                { 2.0f, 20.0f } });
    p.closeSubPath();
    return p;
}
} // namespace

namespace PresetIcons
{
Icon previousArrow() { return filled (chevron (true)); }
Icon nextArrow() { return filled (chevron (false)); }

Icon addNew()
{
    auto p = sheet();
    // The two bars cross at (12,14): the upright one spans y 10 to 18 and the flat one x 8 to 16,
    // each 1.8 units thick.
    p.addRoundedRectangle (11.1f, 10.0f, 1.8f, 8.0f, 0.9f);
    p.addRoundedRectangle (8.0f, 13.1f, 8.0f, 1.8f, 0.9f);
    return filled (p);
}

Icon overwrite()
{
    auto p = sheet();
    auto arrow = polyline ({ { 12.0f, 9.0f }, { 12.0f, 17.5f } });
    arrow.addPath (polyline ({ { 8.8f, 14.5f }, { 12.0f, 17.5f }, { 15.2f, 14.5f } }));
    addStroke (p, arrow, 1.8f);
    return filled (p);
}

Icon revealFolder()
{
    juce::Path p;
    addStroke (p, folderShape (true), 1.8f);
    // The open flap's top edge.
    const auto flap = polyline ({ { 2.0f, 11.0f }, { 19.5f, 11.0f }, { 22.0f, 20.0f } });
    addStroke (p, flap, 1.8f);
    return filled (p);
}

Icon initialize()
{
    juce::Path arc;
    // Arc angles run clockwise from twelve o'clock, so the arc goes from 0.5 radians past the top
    // round to 0.2 radians before it, leaving the gap the arrow head sits in.
    arc.addCentredArc (12.0f, 12.5f, 8.0f, 8.0f, 0.0f, 0.5f, juce::MathConstants<float>::twoPi - 0.2f, true);
    juce::Path p;
    addStroke (p, arc, 2.2f);
    // The arrow head at the open end, pointing clockwise.
    p.addTriangle (12.5f, 0.8f, 12.5f, 8.2f, 17.8f, 4.5f);
    return filled (p);
}

Icon currentMarker()
{
    juce::Path p;
    p.addEllipse (6.0f, 6.0f, 12.0f, 12.0f);
    return filled (p);
}

Icon folder (bool holdsCurrentPreset)
{
    if (holdsCurrentPreset)
        return filled (folderShape (false));
    juce::Path p;
    addStroke (p, folderShape (false), 1.8f);
    return filled (p);
}

juce::Colour folderColour (bool inUserTree)
{
    return inUserTree ? Palette::primaryColour : Palette::secondaryColour;
}

std::unique_ptr<juce::Drawable> toDrawable (const Icon& icon, juce::Colour colour)
{
    auto shape = std::make_unique<juce::DrawablePath>();
    shape->setPath (icon.path);
    shape->setFill (colour);
    // Without a view box the bare path is returned, placed by its own bounds.
    if (icon.viewBox.isEmpty())
        return shape;

    // An invisible frame of the view box, so that the icon is placed by its grid, not by its ink.
    auto frame = std::make_unique<juce::DrawableRectangle>();
    frame->setRectangle (juce::Parallelogram<float> (icon.viewBox));
    frame->setFill (juce::Colours::transparentBlack);
    auto drawable = std::make_unique<juce::DrawableComposite>();
    drawable->addAndMakeVisible (frame.release());
    drawable->addAndMakeVisible (shape.release());
    return drawable;
}
} // namespace PresetIcons
