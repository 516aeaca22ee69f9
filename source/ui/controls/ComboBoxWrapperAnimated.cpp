/*
 * Extends the selector strip over the modulation panel's chooser box and repaints it on a timer.
 * Each tick, currentArcs reads the enable toggle and phase of each source from the panel. A
 * repaint is requested only when the result differs from what paint last drew. paint recomputes
 * the arcs, stores them as painted and strokes them, then draws dashed outlines for the sources
 * set in lockedMarks.
 */
#include "ui/controls/ComboBoxWrapperAnimated.h"

#include "ui/controls/Palette.h"
#include "ui/modulation/LFOpanel.h"

using namespace juce;

ComboBoxWrapperAnimated::ComboBoxWrapperAnimated (LFOpanel& panel)
    : ComboBoxWrapper (panel.lfoChooser.get(), 12345678, ""), lfoPanel (&panel)
{
    // The timer starts with the strip and is stopped in the destructor, so no tick reaches a strip
    // being destroyed.
    startTimer (frameMs);
}

ComboBoxWrapperAnimated::~ComboBoxWrapperAnimated()
{
    stopTimer();
}

ComboBoxWrapperAnimated::Arcs ComboBoxWrapperAnimated::currentArcs() const
{
    Arcs arcs {};
    auto* chooser = getComboBox();
    // Without a panel or a box, every arc stays hidden.
    if (lfoPanel == nullptr || chooser == nullptr)
        return arcs;

    for (int i = 0; i < (int) arcs.size() && i < chooser->getNumItems(); ++i)
    {
        const auto& strip = lfoPanel->lfoControls[(size_t) i];
        // A source with no control strip, or with its enable toggle off, gets no arc.
        if (strip == nullptr || ! strip->enableToggle->getToggleState())
            continue;
        // The source is looked up by the item's text, and a failed lookup leaves the arc hidden.
        // Phase 0.25 gives an angle of 0.25 × 2π ≈ 1.571 radians.
        if (const auto* source = lfoPanel->lfoProcessor.getLfo (chooser->getItemText (i)))
            arcs[(size_t) i] = { true, (float) (source->phase * 2.0) * MathConstants<float>::pi };
    }
    return arcs;
}

Rectangle<float> ComboBoxWrapperAnimated::arcEllipse (Rectangle<int> b)
{
    // Insets 2 pixels on each side, clamped at zero: a 40 x 40 button at (10, 10) gives an ellipse
    // of (12, 12, 36, 36).
    const float rx = (float) jmax (b.getWidth() - 4, 0) / 2.0f, ry = (float) jmax (b.getHeight() - 4, 0) / 2.0f;
    return { (float) b.getX() + 2.0f, (float) b.getY() + 2.0f, rx * 2.0f, ry * 2.0f };
}

Rectangle<float> ComboBoxWrapperAnimated::lockOutline (Rectangle<int> b)
{
    // A 1-pixel inset: a 40 x 40 button at (10, 10) gives an outline of (11, 11, 38, 38).
    return Rectangle<int> (b.getX() + 1, b.getY() + 1, jmax (b.getWidth() - 2, 0), jmax (b.getHeight() - 2, 0))
        .toFloat();
}

void ComboBoxWrapperAnimated::timerCallback()
{
    // Compared exactly, float for float; an unchanged state neither repaints nor counts a frame.
    if (currentArcs() == painted)
        return;
    ++frames;
    repaint();
}

void ComboBoxWrapperAnimated::paint (Graphics& g)
{
    // Storing what is drawn here lets the timer compare against the last frame actually painted.
    painted = currentArcs();

    g.setColour (Palette::secondaryColour);
    for (int i = 0; i < getNumButtons() && i < (int) painted.size(); ++i)
    {
        if (! painted[(size_t) i].shown)
            continue;
        const auto e = arcEllipse (getButton (i)->getBounds());
        const float a = painted[(size_t) i].angle;
        Path arc;
        // The arc spans the angle ± arcHalfWidth, so 1 radian in all.
        arc.addCentredArc (e.getCentreX(), e.getCentreY(), e.getWidth() / 2.0f, e.getHeight() / 2.0f, 0.0f,
                           a - arcHalfWidth, a + arcHalfWidth, true);
        g.strokePath (arc, PathStrokeType (2.0f, PathStrokeType::curved, PathStrokeType::rounded));
    }

    g.setColour (Colour (lockColour));
    // The bound of 8 keeps the index inside lockedMarks.
    for (int j = 0; j < getNumButtons() && j < 8; ++j)
    {
        if (! lockedMarks[j])
            continue;
        Path outline;
        outline.addRoundedRectangle (lockOutline (getButton (j)->getBounds()), 20.0f);
        Path dashed;
        const float dashes[] = { 2.0f, 2.0f };
        // Turns the rounded outline into 2-pixel dashes with 2-pixel gaps, 0.8 pixels wide, which
        // are then filled.
        PathStrokeType (0.8f).createDashedStroke (dashed, outline, dashes, 2);
        g.fillPath (dashed);
    }
    // The buttons paint over this.
}
