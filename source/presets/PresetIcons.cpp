#include "presets/PresetIcons.h"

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

// The outline of a stroke, so that every icon is a plain filled shape.
void addStroke (juce::Path& target, const juce::Path& line, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, line);
    target.addPath (outline);
}

juce::Path chevron (bool pointsLeft)
{
    juce::Path line;
    const float tip = pointsLeft ? 9.0f : 15.0f, back = pointsLeft ? 15.0f : 9.0f;
    line.startNewSubPath (back, 6.0f);
    line.lineTo (tip, 12.0f);
    line.lineTo (back, 18.0f);
    juce::Path p;
    addStroke (p, line, 2.4f);
    return p;
}

// A sheet with a folded corner, as an outline.
juce::Path sheet()
{
    juce::Path edge;
    edge.startNewSubPath (14.0f, 2.5f);
    edge.lineTo (5.0f, 2.5f);
    edge.lineTo (5.0f, 21.5f);
    edge.lineTo (19.0f, 21.5f);
    edge.lineTo (19.0f, 7.5f);
    edge.lineTo (14.0f, 2.5f);
    edge.lineTo (14.0f, 7.5f);
    edge.lineTo (19.0f, 7.5f);
    juce::Path p;
    addStroke (p, edge, 1.8f);
    return p;
}

juce::Path folderShape (bool open)
{
    juce::Path p;
    p.startNewSubPath (2.0f, 5.0f);
    p.lineTo (9.0f, 5.0f);
    p.lineTo (11.0f, 7.5f);
    p.lineTo (22.0f, 7.5f);
    p.lineTo (22.0f, 20.0f);
    if (open)
    {
        // The front flap tilted down towards the viewer.
        p.lineTo (4.5f, 20.0f);
        p.lineTo (2.0f, 11.0f);
    }
    else
    {
        p.lineTo (2.0f, 20.0f);
    }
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
    p.addRoundedRectangle (11.1f, 10.0f, 1.8f, 8.0f, 0.9f);
    p.addRoundedRectangle (8.0f, 13.1f, 8.0f, 1.8f, 0.9f);
    return filled (p);
}

Icon overwrite()
{
    auto p = sheet();
    juce::Path arrow;
    arrow.startNewSubPath (12.0f, 9.0f);
    arrow.lineTo (12.0f, 17.5f);
    arrow.startNewSubPath (8.8f, 14.5f);
    arrow.lineTo (12.0f, 17.5f);
    arrow.lineTo (15.2f, 14.5f);
    addStroke (p, arrow, 1.8f);
    return filled (p);
}

Icon revealFolder()
{
    juce::Path p;
    addStroke (p, folderShape (true), 1.8f);
    // The open flap's top edge.
    juce::Path flap;
    flap.startNewSubPath (2.0f, 11.0f);
    flap.lineTo (19.5f, 11.0f);
    flap.lineTo (22.0f, 20.0f);
    addStroke (p, flap, 1.8f);
    return filled (p);
}

Icon initialize()
{
    juce::Path arc;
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
