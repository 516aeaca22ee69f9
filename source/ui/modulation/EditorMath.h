#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// Small pieces of arithmetic shared by the modulation editors' views: safe reads of tree numbers
// and table positions, and the playhead that the drawn and random views both draw.
namespace EditorMath
{
// An integer from a tree property: a missing or non-numeric value gives fallback, a number is
// truncated and kept within the int range (a project may carry 1e30 or nan).
int readInt (const juce::var& value, int fallback);

// A table position as an index 0..size-1: truncated, NaN gives 0, anything outside is clamped.
int clampedIndex (double position, int size);

// v limited to lo..hi, NaN gives lo.
double clampFinite (double v, double lo, double hi);

// The playhead over a curve view: a dot on the curve, a line from it to the view's centre, a dot at
// the centre and a half circle around the centre whose size shows how far the output is from 0.5.
struct Playhead
{
    juce::Point<float> dot;      // centre of the 8-pixel dot on the curve
    juce::Point<float> centre;   // the view's centre, whole pixels
    float arcDiameter = 1.0f;    // at least 1
    bool upperHalf = true;       // output at or above 0.5: the upper half circle, else the lower

    bool operator== (const Playhead& o) const noexcept
    {
        return dot == o.dot && centre == o.centre && arcDiameter == o.arcDiameter && upperHalf == o.upperHalf;
    }
    bool operator!= (const Playhead& o) const noexcept { return ! (*this == o); }

    // The half circle's angles for Path::addCentredArc (clockwise from 12 o'clock).
    float arcStart() const { return upperHalf ? 1.5f * juce::MathConstants<float>::pi : 0.5f * juce::MathConstants<float>::pi; }
    float arcEnd() const { return arcStart() + juce::MathConstants<float>::pi; }
};

// dotX, dotY: the dot's centre; value: the value the half circle shows; outputValue: the source's
// output, which picks the half. w, h: the drawing area.
Playhead makePlayhead (float dotX, float dotY, double value, double outputValue, int w, int h);
} // namespace EditorMath
