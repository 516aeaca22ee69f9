#pragma once

#include <functional>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"
#include "ui/modulation/DrawModel.h"

// The drawn-wavetable view: shows a source's breakpoint curve and edits it with the mouse. A press grabs
// a point or a segment's handle, a drag moves it, a double click inserts or removes a point. Every
// edit is written into the source's tree ("WTpoints", "WTexp") through the undo manager and the engine
// renders it into the source at once; a press and its drag form one "Draw" undo step. Showing a curve
// (getWavetableFromString) only reads: it parses with the view's own source object.
class Draw : public juce::Component
{
public:
    Draw (LFOProcessor& lfoProcessor, juce::AudioProcessorValueTreeState& apvts, juce::UndoManager& undoManager);
    ~Draw() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Writes the curve's texts into the tree (opening a "Draw" transaction when asked) and renders
    // them into the source. recompute false keeps the source's curvatures (a point drag under the
    // power law).
    void writeWavetableString (bool newTransaction, bool recompute);

    // Reloads points, handles and law from the tree through a source's parser (the view's own: the
    // running source is left as it is).
    void getWavetableFromString();

    void reset();                      // the straight curve at 0.5, joining the open transaction
    void makeStandardCurve (int shape); // a preset shape 1..8 as its own "Gen Draw Shape" step

    // Selects the curve law item (1 "Expon", 2 "Parabolic") in the owner's selector.
    std::function<void (int curveType)> onCurveTypeChanged;
    // The readout text changed at a paint (the owner shows it).
    std::function<void()> onReadoutChanged;

    const DrawModel::DrawState& getState() const noexcept { return state; }

    // The playhead the view would draw now; none while the source is off or a button is held on the view.
    std::optional<EditorMath::Playhead> playheadNow() const;

    // For the refresh timer: repaints when the playhead moved since the last paint or the picture is stale;
    // true when it asked for a repaint. Allocation-free.
    bool repaintIfMoved();

    // Draws the cached picture again in the current palette, from the curve it already holds.
    void paletteChanged();

    VRX_LFO* lfo = nullptr;        // the shown source, not owned
    juce::String lfoName;          // "1".."8"; empty or "0" while no source is shown
    juce::String readoutText;      // the pointer readout, shown by the container
    bool expMode = true;           // the law the next write uses
    bool needsRedraw = true;       // the cached picture is stale

private:
    void setProp (const juce::Identifier& key, const juce::var& value);
    bool hasSource() const { return lfoName.isNotEmpty() && lfoName != "0"; }
    void drawCachedImage();

    LFOProcessor& lfoProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager& undoManager;

    DrawModel::DrawState state;
    DrawModel::Grab grab;
    VRX_LFO parser { "view", false, 0.0, 0 };   // parses the shown texts; never runs
    juce::Image cachedImage;
    std::optional<EditorMath::Playhead> paintedPlayhead;   // of the last paint of the whole view

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Draw)
};
