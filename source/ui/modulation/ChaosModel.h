#pragma once

#include <array>
#include <vector>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ui/modulation/EditorMath.h"

class VRX_LFO;

// The random-curve editor's rules and drawing geometry, apart from any component. The random values
// belong to the source; the editor picks the law and draws what the source holds.
namespace ChaosModel
{
constexpr int tableSize = 512;

// "ChaosMode" 1 "Hold", 2 "Linear", 3 "Curve" (also the selector's ids) to the source kinds 2, 4, 3;
// -1 for any other mode (the source's kind is then left alone).
int kindForMode (int chaosMode);

// The inverse: the mode that shows a source kind, or 0 for a kind that is not a random curve.
int modeForKind (int kind);

// "ChaosMode" as read from the tree: missing reads as 1 ("Hold").
int readMode (const juce::var& value);

// The height the view draws into: max(h, 2) - 2.
int drawingHeight (int h);

// What the view draws, copied from the source in one go.
struct CurveSnapshot
{
    int kind = 0;
    std::array<float, tableSize> curveTable {};
    std::array<double, 5> history {};   // the source's randomHistory
};
CurveSnapshot takeSnapshot (const VRX_LFO& source);

// The curve in pixels for a view w wide with drawing height hh, within y = 0..hh - 2: kind 3 the
// smooth table, kind 2 the four held values, kind 4 ramps from the value before them through the four;
// empty for any other kind, or when w <= 0 or hh == 0.
std::vector<juce::Point<float>> curveOutline (const CurveSnapshot& c, int w, int hh);

// The playhead for a source phase and output, both held to 0..1.
EditorMath::Playhead playhead (double phase, double outputValue, int w, int hh);
} // namespace ChaosModel
