/*
 * Draws the pieces the modulation views share: a dashed centre line, a polyline stroked through an
 * outline, and the playhead as a dot, a stem to its centre dot and a faint arc.
 */
#include "ui/modulation/CurvePainting.h"

void CurvePainting::drawCentreLine (juce::Graphics& g, float y, float w, juce::Colour colour)
{
    // Written as not-greater-than, so a NaN width also draws nothing.
    if (! (w > 0.5f))
        return;
    const float dashes[] = { 4.0f, 4.0f };
    g.setColour (colour);
    g.drawDashedLine ({ 0.5f, y, w, y }, dashes, 2, 1.0f);
}

void CurvePainting::strokeOutline (juce::Graphics& g, const std::vector<juce::Point<float>>& outline, float thickness,
                                   juce::Colour colour)
{
    // Fewer than two points make no line, so the empty outline of an unknown kind draws nothing.
    if (outline.size() < 2)
        return;

    juce::Path path;
    path.preallocateSpace ((int) outline.size() * 3 + 3);
    path.startNewSubPath (outline.front());
    for (size_t i = 1; i < outline.size(); ++i)
        path.lineTo (outline[i]);

    g.setColour (colour);
    // Mitered joins and butt ends keep the corners of the held steps square.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void CurvePainting::drawPlayhead (juce::Graphics& g, const EditorMath::Playhead& p, juce::Colour dotColour,
                                  juce::Colour arcColour)
{
    constexpr float dot = 8.0f;
    g.setColour (dotColour);
    g.fillEllipse (p.dot.x - dot / 2, p.dot.y - dot / 2, dot, dot);
    g.drawLine ({ p.dot, p.centre }, 1.0f);
    g.fillEllipse (p.centre.x - dot / 2, p.centre.y - dot / 2, dot, dot);

    juce::Path arc;
    const float r = p.arcDiameter / 2;
    // The arc is centred on the playhead's centre dot, with a radius of half its diameter and
    // angles taken from the playhead.
    arc.addCentredArc (p.centre.x, p.centre.y, r, r, 0.0f, p.arcStart(), p.arcEnd(), true);
    // The arc colour's alpha is cut to 30 percent, so the arc stays behind the curve.
    g.setColour (arcColour.withMultipliedAlpha (0.3f));
    g.strokePath (arc, juce::PathStrokeType (1.0f));
}
