#pragma once

#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "modulation/VRX_LFO.h"
#include "ui/modulation/ChaosModel.h"
#include "ui/modulation/EditorMath.h"

// The random-curve view: the source's current random curve (held steps, ramps or a smooth curve) with a
// moving playhead. The curve is stroked into a picture only when the source draws new values or the law
// or size changes. The view only reads the source: it tells new values by comparing them with the copy it
// keeps of what it drew, and never sets or clears the engine's flags.
class Chaos : public juce::Component
{
public:
    Chaos();
    ~Chaos() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    // Strokes the source's current curve into the background picture.
    void drawBackground();

    // The playhead the view would draw now; none without a source or while it is off.
    std::optional<EditorMath::Playhead> playheadNow() const;

    // For the refresh timer: repaints when the playhead moved since the last paint, or the source has drawn
    // new values or taken another kind; true when it asked for a repaint. Allocation-free.
    bool repaintIfMoved();

    // Strokes the curve already in the picture again in the current palette; the source is not read.
    void paletteChanged();

    size_t numSamples = 512;
    int drawnKind = 0;          // the source kind the picture shows
    VRX_LFO* lfo = nullptr;     // the shown source, not owned
    juce::Image background;

private:
    bool sourceHasNewValues() const;
    void strokeBackground();

    ChaosModel::CurveSnapshot drawnCurve;                   // the source's kind and values the picture shows
    std::vector<juce::Point<float>> outline;                // the curve in the picture, in pixels
    std::optional<EditorMath::Playhead> paintedPlayhead;   // of the last paint of the whole view

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chaos)
};
