#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "ui/modulation/EditorMath.h"

// Drawing pieces the drawn and random curve views share.
namespace CurvePainting
{
// The dashed centre line: 4 on, 4 off, 1 pixel, from (0.5, y) to (w, y).
void drawCentreLine (juce::Graphics& g, float y, float w, juce::Colour colour);

// A curve outline stroked 1 or more pixels wide, mitred joints and butt ends. Nothing for fewer than two points.
void strokeOutline (juce::Graphics& g, const std::vector<juce::Point<float>>& outline, float thickness,
                    juce::Colour colour);

// The playhead: 8-pixel dots on the curve and at the centre joined by a line in dotColour, and the half
// circle in arcColour at 30 % of its alpha.
void drawPlayhead (juce::Graphics& g, const EditorMath::Playhead& p, juce::Colour dotColour, juce::Colour arcColour);
} // namespace CurvePainting
