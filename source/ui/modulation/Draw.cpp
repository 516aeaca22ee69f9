/*
 * Holds a local DrawState and keeps it in step with the source's tree. Mouse handlers edit the
 * state through DrawModel, then writeWavetableString writes it as two texts, has the engine reload
 * the source, and copies the rendered table and curvatures back. getWavetableFromString goes the
 * other way: it reads the texts and parses them with the view's own parser object, not the running
 * source. Painting rebuilds a cached picture (centre line, grid, outline, point markers) only when
 * needsRedraw is set or the size changed, then draws handles and the playhead on top at every
 * paint. repaintIfMoved compares playheadNow with the playhead stored at the last full paint.
 */
#include "ui/modulation/Draw.h"

#include "core/GestureHistory.h"
#include "modulation/SourceTree.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/CurvePainting.h"
#include "ui/modulation/SourceTreeAccess.h"

Draw::Draw (LFOProcessor& lfoProcessorToUse, juce::AudioProcessorValueTreeState& apvtsToUse, juce::UndoManager& um)
    : lfoProcessor (lfoProcessorToUse), apvts (apvtsToUse), undoManager (um)
{
    // paint always starts by filling the whole bounds with the panel colour, so nothing behind the
    // view needs drawing.
    setOpaque (true);
}

Draw::~Draw() = default;

//==============================================================================
void Draw::setProp (const juce::Identifier& key, const juce::var& value)
{
    // With no source shown ("" or "0") the write is dropped; only the local state changes.
    if (hasSource())
        SourceTreeAccess::write (apvts, lfoName, key, value, &undoManager);
}

void Draw::writeWavetableString (bool newTransaction, bool recompute)
{
    // curveText writes the law from state, so the view's chosen law must be copied in before the
    // texts are built.
    state.expMode = expMode;

    // One transaction holds both texts, so an undo step never splits a curve from its handles.
    if (newTransaction && hasSource())
        GestureHistory::beginStep (undoManager, "Draw");

    setProp (SourceTree::wtPoints, DrawModel::pointsText (state));
    setProp (SourceTree::wtExp, DrawModel::curveText (state));

    // Without a shown source, the view's own parser renders the curve instead, so edits still
    // show.
    if (lfo != nullptr && hasSource())
    {
        // The engine renders what the tree now holds, as it does on every other path; the view shows
        // what it rendered.
        lfoProcessor.reloadSource (lfoName.getIntValue(), ! recompute);
        // The guard lives to the end of the block, so the hold covers the copy of the rendered
        // table and curvatures.
        const auto reloads = lfoProcessor.holdSourceReloads();
        DrawModel::takeRendered (state, *lfo);
    }
    else
    {
        DrawModel::renderIntoSource (state, parser, recompute);
    }

    // The table just changed, so the cached picture must be drawn again at the next paint.
    needsRedraw = true;
    repaint();
}

void Draw::getWavetableFromString()
{
    // Whatever a press grabbed belongs to the curve being replaced.
    grab = {};
    // With no source the state stays empty; drawCachedImage then shows the reset curve.
    state.points.clearQuick();
    state.handles.clearQuick();

    if (hasSource() && lfo != nullptr)
    {
        const auto points = SourceTreeAccess::read (apvts, lfoName, SourceTree::wtPoints, SourceTree::defaultPoints).toString();
        const auto curve = SourceTreeAccess::read (apvts, lfoName, SourceTree::wtExp, SourceTree::defaultCurve).toString();
        DrawModel::loadFromSource (state, parser, points, curve);
        // The law comes from what the parser found in the texts, so the selector follows the tree.
        expMode = state.expMode;
    }

    if (onCurveTypeChanged != nullptr)
        onCurveTypeChanged (DrawModel::curveTypeFor (expMode));

    needsRedraw = true;
    repaint();
}

void Draw::reset()
{
    // A gesture of its own: one undo step.
    if (hasSource())
        GestureHistory::beginStep (undoManager, "Draw Reset");
    DrawModel::reset (state);
    // newTransaction false: the write joins the "Draw Reset" step just opened instead of starting
    // a "Draw" step.
    writeWavetableString (false, true);
}

void Draw::makeStandardCurve (int shape)
{
    if (hasSource())
        GestureHistory::beginStep (undoManager, "Gen Draw Shape");
    DrawModel::makeStandardCurve (state, shape);
    writeWavetableString (false, true);
}

//==============================================================================
void Draw::mouseDown (const juce::MouseEvent& e)
{
    // A shift press may already have centred a handle, so the write opens the "Draw" step that the
    // following drags join.
    grab = DrawModel::press (state, e.position, getWidth(), getHeight(), e.mods.isShiftDown());
    writeWavetableString (true, true);
}

void Draw::mouseDrag (const juce::MouseEvent& e)
{
    // The cursor stays hidden for the whole drag and comes back at mouseUp.
    setMouseCursor (juce::MouseCursor::NoCursor);

    switch (DrawModel::drag (state, grab, e.position, getWidth(), getHeight()))
    {
        // A point drag passes recompute false so the source keeps its stored curvatures; dragPoint
        // has already set the handles to match them.
        case DrawModel::DragEdit::point: writeWavetableString (false, false); break;
        case DrawModel::DragEdit::segment: writeWavetableString (false, true); break;
        case DrawModel::DragEdit::none: break;
    }
}

void Draw::mouseUp (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Opening a step here gives the double click that may follow a transaction of its own to join.
    writeWavetableString (true, true);
}

void Draw::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Joins the transaction the release before it opened.
    DrawModel::doubleClick (state, e.position, e.mouseDownPosition, getWidth(), getHeight());
    writeWavetableString (false, true);
}

void Draw::mouseMove (const juce::MouseEvent&)
{
    // The readout text and the handle rings depend on the pointer, and both are worked out in
    // paint.
    repaint();
}

void Draw::mouseExit (const juce::MouseEvent&)
{
    // isMouseOver is false after the exit, so this paint drops the handle rings.
    repaint();
}

//==============================================================================
void Draw::drawCachedImage()
{
    const int w = getWidth(), h = getHeight();
    // A cleared ARGB image the size of the view; the panel colour comes from paint, not from the
    // cache.
    cachedImage = juce::Image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (cachedImage);

    CurvePainting::drawCentreLine (g, (float) (h / 2), (float) w, Palette::secondaryColour);

    for (const auto& line : DrawModel::gridLines (w, h))
    {
        g.setColour (Palette::secondaryColour.withAlpha (line.alpha));
        g.drawLine (line.x, line.top, line.x, line.bottom, 1.0f);
    }

    if (state.points.isEmpty())
    {
        // An empty curve shows as the reset one. Painting writes nothing: the reset curve reaches the tree
        // and the source with the user's next edit.
        DrawModel::reset (state);
        DrawModel::renderIntoSource (state, parser, true);
    }

    CurvePainting::strokeOutline (g, DrawModel::curveOutline (state, w, h), 1.0f, Palette::secondaryColour);

    g.setColour (Palette::primaryColour);
    for (const auto& marker : DrawModel::pointMarkers (state, w, h))
    {
        const auto c = marker.centre.toFloat();
        if (marker.onBorder)
            g.drawEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 2.0f);
        else
            g.fillEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
    }
}

// Order matters: readout, cached picture, handle markers, then the playhead on top.
void Draw::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (Palette::panelColour);
    // A zero-sized view gets only the fill; no image is built for it.
    if (w <= 0 || h <= 0)
        return;

    const auto mouse = getMouseXYRelative();
    const auto readout = DrawModel::readoutText (mouse, w, h);
    // The callback fires only when the text changed, not at every paint.
    if (readout != readoutText)
    {
        readoutText = readout;
        if (onReadoutChanged != nullptr)
            onReadoutChanged();
    }

    if (needsRedraw || cachedImage.getWidth() != w || cachedImage.getHeight() != h)
    {
        needsRedraw = false;
        drawCachedImage();
    }
    g.drawImageAt (cachedImage, 0, 0);

    // The pointer x is given only while the mouse is over the view, so rings appear only then.
    std::optional<float> pointerX;
    if (isMouseOver())
        pointerX = (float) mouse.x;

    g.setColour (Palette::secondaryColour);
    for (const auto& marker : DrawModel::handleMarkers (state, w, h, pointerX))
    {
        g.fillEllipse (marker.centre.x - 2.0f, marker.centre.y - 2.0f, 4.0f, 4.0f);
        if (marker.ring)
            g.drawEllipse (marker.centre.x - 4.0f, marker.centre.y - 4.0f, 8.0f, 8.0f, 1.0f);
    }

    const auto playhead = playheadNow();
    // Only a paint that covers the whole view records its playhead; after a partial repaint
    // repaintIfMoved still sees a difference and asks for a full one.
    if (g.getClipBounds().contains (getLocalBounds()))
        paintedPlayhead = playhead;
    if (playhead)
        CurvePainting::drawPlayhead (g, *playhead, Palette::secondaryColour, Palette::selectionColour);
}

std::optional<EditorMath::Playhead> Draw::playheadNow() const
{
    // While a button is held on the view the playhead is hidden, so it never moves under an edit.
    if (lfo == nullptr || ! lfo->isOn || isMouseButtonDown())
        return std::nullopt;
    return DrawModel::playhead (state, lfo->phase, lfo->outputValue, getWidth(), getHeight());
}

bool Draw::repaintIfMoved()
{
    // A stale picture repaints even when the playhead stands still.
    if (! needsRedraw && playheadNow() == paintedPlayhead)
        return false;
    repaint();
    return true;
}

void Draw::paletteChanged()
{
    needsRedraw = true;
    repaint();
}
