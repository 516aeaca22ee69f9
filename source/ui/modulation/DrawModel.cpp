/*
 * A model of the drawn curve with no component in it: DrawState holds points (x from 0 to lastX, y
 * from 0 to 1), one handle per segment, the law, and the rendered table and curvatures. press,
 * drag and doubleClick turn pixels into curve coordinates and edit points and handles;
 * insertCurvePoint and updateCurvePointTable keep the handles in step with the segments.
 * pointsText and curveText build the tree's texts, and loadFromSource and renderIntoSource parse
 * texts through a VRX_LFO and copy its rendered table and curvatures back with takeRendered. The
 * remaining functions only work out drawing geometry and readout text from a state.
 */
#include "ui/modulation/DrawModel.h"

#include <cmath>

#include "modulation/SourceTree.h"
#include "modulation/VRX_LFO.h"

using juce::Point;
using EditorMath::clampFinite;
using EditorMath::clampedIndex;

namespace
{
void assign (juce::Array<Point<float>>& list, std::initializer_list<Point<float>> values)
{
    list.clearQuick();
    list.addArray (values);
}

Point<float> entryOr (const juce::Array<Point<float>>& list, int index)
{
    // An index out of range gives the default point (0, 0) instead of reading past the list.
    return juce::isPositiveAndBelow (index, list.size()) ? list.getReference (index) : Point<float>();
}

float tableAt (const DrawModel::DrawState& s, double x)
{
    // x is in table index units; the rendered value there is clamped into 0..1.
    return (float) clampFinite (s.table[(size_t) clampedIndex (x, DrawModel::tableSize)], 0.0, 1.0);
}

// Midpoint of two points, worked out in double precision.
Point<float> midpoint (Point<float> a, Point<float> b)
{
    return { (float) (((double) a.x + (double) b.x) / 2.0), (float) (((double) a.y + (double) b.y) / 2.0) };
}

// Under the power law a segment keeps its stored curvature c while its ends move: the handle
// height that gives c back.
void keepCurvature (DrawModel::DrawState& s, int segment)
{
    // Needs a handle for the segment and a point after it; otherwise the handle is left as it is.
    if (! juce::isPositiveAndBelow (segment, s.handles.size()) || segment + 1 >= s.points.size())
        return;

    const float c = juce::isPositiveAndBelow (segment, s.curvatures.size()) ? s.curvatures.getUnchecked (segment) : 0.0f;
    const float y0 = s.points.getReference (segment).y;
    const float y1 = s.points.getReference (segment + 1).y;
    // A handle at y0 + (0.5 - 2c)(y1 - y0): with y0 0.2 and y1 0.8, c 0 puts it at 0.5 (the
    // middle) and c 0.25 at 0.2.
    s.handles.getReference (segment).y = (float) clampFinite (y0 + (0.5f - 2.0f * c) * (y1 - y0), 0.0, 1.0);
}

void dragPoint (DrawModel::DrawState& s, int i, Point<float> pixel, int w, int h)
{
    const int n = s.points.size();
    auto& p = s.points.getReference (i);

    // End points keep their x and move only in y.
    if (i > 0 && i < n - 1)
    {
        // Bounded by the neighbours; where the bounds cross, the lower one wins.
        float x = pixel.x / (float) w * DrawModel::lastX;
        // Points stay at least 1 apart in x, so their order never changes.
        x = std::min (x, s.points.getReference (i + 1).x - 1.0f);
        x = std::max (x, s.points.getReference (i - 1).x + 1.0f);
        p.x = x;
    }
    // Pixel y grows downwards and curve y upwards; the result is clamped into 0..1.
    p.y = (float) clampFinite (((float) h - pixel.y) / (float) h, 0.0, 1.0);

    // updateCurvePointTable (s, k) sets the handle of segment k - 1, so each moved point
    // re-derives the handles of the one or two segments it bounds, placing them on the rendered
    // curve.
    if (i == 0)
    {
        DrawModel::updateCurvePointTable (s, 1, false);
    }
    else if (i == n - 1)
    {
        DrawModel::updateCurvePointTable (s, i, false);
    }
    else
    {
        DrawModel::updateCurvePointTable (s, i + 1, false);
        DrawModel::updateCurvePointTable (s, i, false);
    }

    // Under the power law the stored curvatures win and overwrite the heights just set.
    if (s.expMode)
    {
        if (i > 0)
            keepCurvature (s, i - 1);
        if (i < n - 1)
            keepCurvature (s, i);
    }
}

// A straight two-point curve from the first to the last of `shape`, then its inner points inserted
// from left to right, each giving itself handles as a double click would.
void buildByInsertion (DrawModel::DrawState& s, std::initializer_list<Point<float>> shape)
{
    const auto* first = shape.begin();
    const auto* last = shape.end() - 1;
    // Starts from a straight line with one centred handle, so each insertion below splits a
    // centred segment.
    assign (s.points, { *first, *last });
    assign (s.handles, { midpoint (*first, *last) });

    int index = 1;
    // The new points go in at 1, 2, ... so each sits just before the last point.
    for (const auto* p = first + 1; p != last; ++p, ++index)
    {
        s.points.insert (index, *p);
        DrawModel::insertCurvePoint (s, index);
    }
}

} // namespace

void DrawModel::takeRendered (DrawState& s, const VRX_LFO& source)
{
    // The whole rendered table is copied, together with the per-segment curvatures.
    for (int i = 0; i < tableSize; ++i)
        s.table[(size_t) i] = source.drawnTable[i];
    s.curvatures = source.curvatures;
}

//==============================================================================
const std::array<DrawModel::PresetButton, 8> DrawModel::presetButtons { {
    { "Make Sine", 2, 1 },
    { "Make Cosine", 2, 2 },
    { "Make Triangle 1", 1, 3 },
    { "Make Triangle 2", 1, 4 },
    { "Make Square 1", 1, 5 },
    { "Make Square 2", 1, 7 },
    { "Make Ramp 1", 1, 6 },
    { "Make Ramp 2", 1, 8 },
} };

Point<float> DrawModel::pixelToCurve (Point<float> pixel, int w, int h)
{
    // Clamped into the view first; a zero width or height gives 0 on that axis. With h 100 a pixel
    // y of 25 gives 0.75.
    const float x = w > 0 ? (float) clampFinite (pixel.x, 0.0, w) / (float) w * lastX : 0.0f;
    const float y = h > 0 ? ((float) h - (float) clampFinite (pixel.y, 0.0, h)) / (float) h : 0.0f;
    return { x, y };
}

Point<float> DrawModel::curveToPixel (Point<float> curve, int w, int h)
{
    // Out-of-range curve coordinates land on the view's edge.
    const auto x = (float) clampFinite (curve.x, 0.0, lastX);
    const auto y = (float) clampFinite (curve.y, 0.0, 1.0);
    return { x / lastX * (float) w, (float) h - y * (float) h };
}

int DrawModel::hitPoint (const DrawState& s, Point<float> curve)
{
    for (int i = 0; i < s.points.size(); ++i)
    {
        const auto& p = s.points.getReference (i);
        // A box of pointHitReach on each axis in curve units; the first point in index order wins.
        if (std::abs (curve.x - p.x) <= pointHitReach && std::abs (curve.y - p.y) <= pointHitReach)
            return i;
    }
    return -1;
}

int DrawModel::segmentAt (const DrawState& s, float x)
{
    // A press beyond the last point still grabs the last segment, never a handle past the end.
    for (int i = s.points.size() - 2; i >= 0; --i)
        if (s.points.getReference (i).x < x)
            return i;
    // x at or left of the first point: no segment.
    return -1;
}

//==============================================================================
DrawModel::Grab DrawModel::press (DrawState& s, Point<float> pixel, int w, int h, bool shift)
{
    Grab g;
    // The rounded press height is the base that drag measures handle moves from.
    g.pressY = std::round (pixel.y);
    g.point = hitPoint (s, pixelToCurve (pixel, w, h));
    g.pointHit = g.point >= 0;

    // A point grab takes precedence; a zero width stops the division below.
    if (g.pointHit || w <= 0)
        return g;

    g.segment = segmentAt (s, pixel.x / (float) w * lastX);
    if (g.segment < 0)
        return g;

    // The handle's height at the press; 0 if the segment has no handle.
    g.handleStartY = entryOr (s.handles, g.segment).y;

    // Shift centres the handle between the segment's ends, straightening the segment at the press.
    if (shift && g.segment < s.handles.size())
    {
        const float mid = (s.points.getReference (g.segment).y + s.points.getReference (g.segment + 1).y) / 2.0f;
        s.handles.getReference (g.segment).y = mid;
    }
    return g;
}

DrawModel::DragEdit DrawModel::drag (DrawState& s, const Grab& g, Point<float> pixel, int w, int h)
{
    if (w <= 0 || h <= 0)
        return DragEdit::none;

    if (g.point >= 0)
    {
        // A grab that outlived its point (the curve was reloaded or shortened) does nothing.
        if (g.point >= s.points.size())
            return DragEdit::none;

        dragPoint (s, g.point, pixel, w, h);
        return DragEdit::point;
    }

    if (g.segment < 0 || g.segment >= s.handles.size() || g.segment + 1 >= s.points.size())
        return DragEdit::none;

    // The handle moves by the vertical pointer travel over the height: with h 200, start 0.5,
    // press at y 100 and pointer at y 50, it becomes 0.5 + 50 / 200 = 0.75.
    s.handles.getReference (g.segment).y = (float) clampFinite (g.handleStartY + (g.pressY - pixel.y) / (float) h, 0.0, 1.0);
    return DragEdit::segment;
}

bool DrawModel::doubleClick (DrawState& s, Point<float> pixel, Point<float> downPixel, int w, int h)
{
    if (s.points.isEmpty())
        return false;

    const auto p = pixelToCurve (pixel, w, h);
    const int hit = hitPoint (s, p);

    if (hit >= 0)
    {
        // Removal needs a double click that did not move since its press, and the end points
        // always stay.
        if (pixel != downPixel || hit == 0 || hit == s.points.size() - 1)
            return false;

        // Points 0, 1, 2 with hit 1: handle 1 goes, and handle 0 becomes the centred midpoint of
        // points 0 and 2, a straight join.
        s.points.remove (hit);
        if (hit < s.handles.size())
            s.handles.remove (hit);
        updateCurvePointTable (s, hit, true);
        return true;
    }

    int index = 0;
    // index ends at the first point strictly right of the click.
    while (index < s.points.size() && ! (s.points.getReference (index).x > p.x))
        ++index;

    // Nothing to the right to split, or the click lies before the first point (a loaded curve that
    // does not start at 0): no segment holds the new point.
    if (index == s.points.size() || index == 0)
        return false;

    s.points.insert (index, p);
    insertCurvePoint (s, index);
    return true;
}

void DrawModel::insertCurvePoint (DrawState& s, int index)
{
    // p1 is the just-inserted point; old is the handle of the segment it split, read before any
    // handle moves.
    const auto p0 = entryOr (s.points, index - 1);
    const auto p1 = entryOr (s.points, index);
    const auto p2 = entryOr (s.points, index + 1);
    const auto old = entryOr (s.handles, index - 1);

    // A centred handle for the left half goes in at index - 1, shifting the old handle to index.
    if (index - 1 >= 0 && index - 1 <= s.handles.size())
        s.handles.insert (index - 1, midpoint (p0, p1));
    else
        s.handles.add (midpoint (p0, p1));

    // The old handle counts as centred when it lies within 0.01 of the straight line's midpoint
    // height.
    const bool wasCentred = std::abs ((double) old.y - ((double) p0.y + (double) p2.y) / 2.0) <= 0.01;
    auto right = midpoint (p1, p2);
    // A bent segment keeps its bend: the right half takes the old handle's height at its own
    // midpoint x. Points (0, 0) and (100, 1) with handle (50, 0.5) and a new point (50, 0.2) give
    // handles (25, 0.1) and (75, 0.6).
    if (! wasCentred)
        right.y = entryOr (s.handles, index).y;

    if (index >= 0 && index < s.handles.size())
        s.handles.set (index, right);
    else
        s.handles.add (right);
}

void DrawModel::updateCurvePointTable (DrawState& s, int index, bool centre)
{
    // Index 0 has no segment to its left; an index past the end does nothing.
    if (index < 1 || index >= s.points.size())
        return;

    auto handle = midpoint (s.points.getReference (index - 1), s.points.getReference (index));
    // Unless asked to centre, the handle's height is the rendered table's value at its x, so it
    // sits on the curve as last rendered.
    if (! centre)
        handle.y = tableAt (s, handle.x);

    if (index - 1 < s.handles.size())
        s.handles.set (index - 1, handle);
    else
        s.handles.add (handle);
}

void DrawModel::reset (DrawState& s)
{
    assign (s.points, { { 0.0f, 0.5f }, { lastX, 0.5f } });
    // One centred handle between the two points.
    assign (s.handles, { { 255.5f, 0.5f } });
}

void DrawModel::makeStandardCurve (DrawState& s, int shape)
{
    // Cleared first: an unknown shape leaves an empty curve, which the view then paints as the
    // reset one.
    s.points.clearQuick();
    s.handles.clearQuick();

    switch (shape)
    {
        // Shapes 1 and 2 set all four handles directly instead of building by insertion.
        case 1:
            assign (s.points, { { 0, 0.5f }, { 128, 1 }, { 256, 0.5f }, { 384, 0 }, { 511, 0.5f } });
            assign (s.handles, { { 64, 0.85f }, { 192, 0.85f }, { 320, 0.15f }, { 448, 0.15f } });
            break;
        case 2:
            assign (s.points, { { 0, 1 }, { 128, 0.5f }, { 256, 0 }, { 384, 0.5f }, { 511, 1 } });
            assign (s.handles, { { 64, 0.85f }, { 192, 0.15f }, { 320, 0.15f }, { 448, 0.85f } });
            break;
        case 3: buildByInsertion (s, { { 0, 0.5f }, { 128, 1 }, { 384, 0 }, { 511, 0.5f } }); break;
        case 4: buildByInsertion (s, { { 0, 1 }, { 256, 0 }, { 511, 1 } }); break;
        // Two points at the same x make a vertical step.
        case 5: buildByInsertion (s, { { 0, 1 }, { 256, 1 }, { 256, 0 }, { 511, 0 } }); break;
        case 6:
            // reset supplies the handle; (255.5, 0.5) is also the midpoint of (0, 0) and (511, 1),
            // so the ramp is straight.
            reset (s);
            assign (s.points, { { 0, 0 }, { 511, 1 } });
            break;
        case 7: buildByInsertion (s, { { 0, 1 }, { 128, 1 }, { 128, 0 }, { 384, 0 }, { 384, 1 }, { 511, 1 } }); break;
        case 8: buildByInsertion (s, { { 0, 0.5f }, { 256, 1 }, { 256, 0 }, { 511, 0.5f } }); break;
        default: break;
    }
}

//==============================================================================
juce::String DrawModel::pointsText (const DrawState& s)
{
    juce::String text;
    for (const auto& p : s.points)
        text << SourceTree::formatNumber (p.x) << "," << SourceTree::formatNumber (p.y) << ";";
    return text;
}

juce::String DrawModel::curveText (const DrawState& s)
{
    // The law tag, then one "x,y;" pair per segment; a missing handle is written as 0,0, and an
    // empty curve gives the tag alone.
    juce::String text (s.expMode ? "EXP;" : "POL;");
    for (int i = 0; i < s.points.size() - 1; ++i)
    {
        const auto h = entryOr (s.handles, i);
        text << SourceTree::formatNumber (h.x) << "," << SourceTree::formatNumber (h.y) << ";";
    }
    return text;
}

void DrawModel::loadFromSource (DrawState& s, VRX_LFO& source, const juce::String& points, const juce::String& curve)
{
    source.setCustomTableFromString (points, curve, true);
    // The view shows the points, handles and law as the parser read them, not the raw texts.
    s.points = source.drawnPoints;
    s.handles = source.curvePoints;
    s.expMode = source.expMode;
    takeRendered (s, source);
}

void DrawModel::renderIntoSource (DrawState& s, VRX_LFO& source, bool recompute)
{
    source.setCustomTableFromString (pointsText (s), curveText (s), recompute);
    takeRendered (s, source);
}

//==============================================================================
std::vector<Point<float>> DrawModel::curveOutline (const DrawState& s, int w, int h)
{
    std::vector<Point<float>> outline;
    // Fewer than two points give an empty outline, which strokeOutline draws as nothing.
    if (s.points.size() < 2)
        return outline;

    outline.reserve ((size_t) tableSize);
    // The first vertex is the first point; the rest are table samples 1 onward, each at x equal to
    // its index.
    outline.push_back (curveToPixel (s.points.getReference (0), w, h));
    for (int i = 1; i < tableSize; ++i)
        outline.push_back (curveToPixel ({ (float) i, s.table[(size_t) i] }, w, h));
    return outline;
}

std::array<DrawModel::GridLine, 7> DrawModel::gridLines (int w, int h)
{
    std::array<GridLine, 7> lines {};
    const auto fh = (float) h;
    for (int i = 1; i <= 7; ++i)
    {
        const bool odd = (i % 2) != 0;
        lines[(size_t) i - 1] = { (float) w * (float) i / 8.0f, fh * (odd ? 0.1f : 0.05f), fh * (odd ? 0.85f : 0.9f),
                                  (juce::uint8) (odd ? 0x1A : 0x33) };
    }
    return lines;
}

std::vector<DrawModel::PointMarker> DrawModel::pointMarkers (const DrawState& s, int w, int h)
{
    std::vector<PointMarker> markers;
    markers.reserve ((size_t) s.points.size());

    for (const auto& p : s.points)
    {
        const auto px = curveToPixel (p, w, h);
        const Point<int> c ((int) px.x, (int) px.y);
        // Border points are those whose truncated pixel centre lies on any edge of the view.
        markers.push_back ({ c, c.x == 0 || c.x == w || c.y == 0 || c.y == h });
    }
    return markers;
}

std::vector<DrawModel::HandleMarker> DrawModel::handleMarkers (const DrawState& s, int w, int h, std::optional<float> pointerX)
{
    std::vector<HandleMarker> markers;

    for (const auto& handle : s.handles)
    {
        // Skips handles with x outside 0..lastX or with y below 0; a NaN fails these tests too.
        if (! (handle.x >= 0.0f && handle.x <= lastX && handle.y >= 0.0f))
            continue;

        const int ix = (int) (handle.x / lastX * (float) w);
        // The marker sits on the rendered curve at the handle's x, not at the handle's own height.
        const float vy = (float) h - tableAt (s, handle.x) * (float) h;
        if (vy < 0.0f)
            continue;

        // A ring only within markerRingReach pixels of the pointer.
        const bool ring = pointerX.has_value() && std::abs (*pointerX - (float) ix) < markerRingReach;
        markers.push_back ({ { (float) ix, vy }, ring });
    }
    return markers;
}

EditorMath::Playhead DrawModel::playhead (const DrawState& s, double phase, double outputValue, int w, int h)
{
    const double ph = clampFinite (phase, 0.0, 1.0);
    const float value = tableAt (s, ph * (double) tableSize);
    // Phase is clamped to 0..1; the playhead's x is truncated to a whole pixel.
    const auto px = (float) (int) ((double) w * ph);
    return EditorMath::makePlayhead (px, (float) h - value * (float) h, value, outputValue, w, h);
}

juce::String DrawModel::readoutText (Point<int> pointer, int w, int h)
{
    const int x = juce::jlimit (0, std::max (0, w), pointer.x);
    const int y = juce::jlimit (0, std::max (0, h), pointer.y);
    const double rx = w > 0 ? (double) x / (double) w : 0.0;
    // y maps to -1..1 with 0 at mid height: with h 200 and y 50, (150 / 200 - 0.5) * 2 = 0.5.
    const double ry = h > 0 ? ((double) (h - y) / (double) h - 0.5) * 2.0 : 0.0;
    return "[X: " + NumberText::fixed (rx, 2) + "]   [Y: " + NumberText::fixed (ry, 2) + "]";
}
