#pragma once

#include <array>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include "ui/modulation/EditorMath.h"

class VRX_LFO;

// The drawn-wavetable editor's data and editing rules, apart from any component.
//
// A curve is a chain of breakpoints, x 0..511 in table steps and y 0..1, with one handle per segment
// (handle i bends the segment from point i to point i + 1). The editor never parses the tree texts:
// a source's parser reads them and the editor takes back what it parsed (loadFromSource; the view
// parses with a source object of its own, so showing a curve never touches a running source). Every
// edit below changes a DrawState only; the caller writes the texts (pointsText, curveText) to the tree,
// has the engine render them into the running source and takes back what it rendered (takeRendered). Positions in pixels are relative to the view, w x h its size.
namespace DrawModel
{
constexpr float lastX = 511.0f;          // x of the last point of every curve the editor makes
constexpr int tableSize = 512;
constexpr float pointHitReach = 5.0f;    // in curve units, both axes
constexpr float markerRingReach = 20.0f; // pixels: a handle marker gets a ring while the pointer is this near

struct DrawState
{
    juce::Array<juce::Point<float>> points;
    juce::Array<juce::Point<float>> handles;   // one per segment
    bool expMode = true;                       // power law ("EXP;") or quadratic law ("POL;")

    // Copies of what the source rendered, so painting never reads the source's arrays.
    std::array<float, tableSize> table {};
    juce::Array<float> curvatures;
};

// What a press grabbed. Kept by the view from mouse-down to the next mouse-down.
struct Grab
{
    int point = -1;            // grabbed point, or -1
    int segment = -1;          // grabbed segment (its handle), or -1
    float handleStartY = 0.0f; // the segment handle's y at the press
    float pressY = 0.0f;       // press y, whole pixels
    bool pointHit = false;
};

enum class DragEdit
{
    none,    // nothing grabbed (or the grab no longer fits the curve): nothing to write
    point,   // a point moved: write without recomputing the curvatures
    segment  // a handle moved: write and recompute
};

//==============================================================================
// Pixel <-> curve units. pixelToCurve clamps the pointer to the view first.
juce::Point<float> pixelToCurve (juce::Point<float> pixel, int w, int h);
// Where a curve position is drawn; x is held to 0..511 and y to 0..1 so that outside values stay
// on the view's border.
juce::Point<float> curveToPixel (juce::Point<float> curve, int w, int h);

// The first point within reach of a position in curve units, or -1.
int hitPoint (const DrawState& s, juce::Point<float> curve);

// The segment a press at curve x grabs: the highest i with x of point i < x, limited to the real
// segments; -1 when there is none.
int segmentAt (const DrawState& s, float x);

//==============================================================================
// Mouse-down: grabs a point, or else the segment under the pointer (with shift its handle is
// centred vertically). The caller then writes with a new transaction.
Grab press (DrawState& s, juce::Point<float> pixel, int w, int h, bool shift);

// Mouse-drag: moves what the press grabbed. A grab that no longer fits the curve (it was reloaded
// since the press) does nothing.
DragEdit drag (DrawState& s, const Grab& g, juce::Point<float> pixel, int w, int h);

// Double click at `pixel`, whose second press was at `downPixel`: removes a hit inner point when
// the click did not move, or inserts a point when nothing is hit. Returns true when the curve changed.
bool doubleClick (DrawState& s, juce::Point<float> pixel, juce::Point<float> downPixel, int w, int h);

// Handles after a point was inserted at index.
void insertCurvePoint (DrawState& s, int index);

// Re-places the handle of the segment ending at point index: its x at the segment's middle, its y
// at the segment's mid-height (centre) or on the rendered curve at that x.
void updateCurvePointTable (DrawState& s, int index, bool centre);

// The straight two-point curve at 0.5. The law is kept.
void reset (DrawState& s);

// Preset shapes 1..8; any other number leaves an empty curve. The law is kept.
void makeStandardCurve (DrawState& s, int shape);

//==============================================================================
// The "WTpoints" and "WTexp" texts of a state (numbers through SourceTree::formatNumber).
juce::String pointsText (const DrawState& s);
juce::String curveText (const DrawState& s);

// Parses the texts with the source's parser and takes back its points, handles, law, table and
// curvatures.
void loadFromSource (DrawState& s, VRX_LFO& source, const juce::String& points, const juce::String& curve);

// Copies the source's rendered table and curvatures into the state.
void takeRendered (DrawState& s, const VRX_LFO& source);

// Renders the state's texts into the source and copies back its table and curvatures. With
// recompute false the source keeps its curvatures (a point drag under the power law).
void renderIntoSource (DrawState& s, VRX_LFO& source, bool recompute);

//==============================================================================
// Painting geometry.

// The curve outline in pixels: point 0, then the rendered table at x = 1..511. Empty when the curve
// has no segment.
std::vector<juce::Point<float>> curveOutline (const DrawState& s, int w, int h);

// The seven vertical grid lines at w * i / 8: odd i faint and short, even i stronger and longer.
struct GridLine
{
    float x, top, bottom;
    juce::uint8 alpha;   // applied to the line colour
};
std::array<GridLine, 7> gridLines (int w, int h);

struct PointMarker
{
    juce::Point<int> centre;
    bool onBorder = false;   // drawn as a ring instead of a dot
};
std::vector<PointMarker> pointMarkers (const DrawState& s, int w, int h);

struct HandleMarker
{
    juce::Point<float> centre;   // on the rendered curve at the handle's x
    bool ring = false;           // the pointer is near
};
// Handles outside the table (x not within 0..511, negative or non-finite) get no marker.
// pointerX: the pointer's x while it is over the view.
std::vector<HandleMarker> handleMarkers (const DrawState& s, int w, int h, std::optional<float> pointerX);

// The playhead for a source phase; the phase is held to 0..1, so the table is read within 0..511.
EditorMath::Playhead playhead (const DrawState& s, double phase, double outputValue, int w, int h);

// "[X: 0.50]   [Y: 0.00]" for a pointer position (whole pixels, clamped to the view).
juce::String readoutText (juce::Point<int> pointer, int w, int h);

//==============================================================================
// The curve law selector's ids: 1 "Expon" (power law), 2 "Parabolic" (quadratic law).
inline int curveTypeFor (bool expMode) { return expMode ? 1 : 2; }
inline bool expModeForCurveType (int id) { return id == 1; }

struct PresetButton
{
    const char* name;   // also the tooltip
    int curveType;
    int shape;          // for makeStandardCurve
};
extern const std::array<PresetButton, 8> presetButtons;
} // namespace DrawModel
