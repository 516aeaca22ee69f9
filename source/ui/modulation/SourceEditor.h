#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"

// One of the modulation panel's three source editors (drawn wavetable, step sequence, random curve), as the
// panel sees it. The panel owns one of each, shows at most one at a time and tells it which source to edit.
//
// An editor is a view of its source's tree: pointing it at a source, showing, hiding and reloading it read
// the tree and write nothing, neither to the tree nor to the running source (the engine derives every
// source from its tree and shape itself). Only the user's own edits write, into the tree, after which the
// editor asks the engine to derive the source again. A hidden editor follows no tree. Message thread only.
class SourceEditor : public juce::Component
{
public:
    // Points the editor at source n (1..8) and shows it as its tree holds it; any other n leaves it unchanged.
    virtual void changeLFO (int sourceNumber) = 0;

    // The panel has just made this editor the visible one because source n's shape asks for it.
    virtual void showSource (int sourceNumber) { changeLFO (sourceNumber); }

    // Shows the shown source again as its tree holds it: after undo, redo and state loads.
    virtual void refreshUI() {}

    // The main window's refresh timer, while this editor is shown: repaints the view when what it would
    // draw now differs from what it last drew (the playhead, the current step, a curve the source has drawn
    // anew); true when it asked for a repaint. Cheap and allocation-free: values already at hand.
    virtual bool repaintWhatMoved() { return false; }

    // The palette changed: pictures drawn in the old colours are drawn again and the editor repainted once.
    // Nothing is reloaded; neither the tree nor the source is touched.
    virtual void paletteChanged() { repaint(); }
};

// How the panel gets its editors. An empty factory gives a plain placeholder in that slot.
struct SourceEditorFactories
{
    using Factory = std::function<std::unique_ptr<SourceEditor> (LFOProcessor&, juce::AudioProcessorValueTreeState&,
                                                                 juce::UndoManager&)>;
    Factory draw, stepSeq, chaos;
};
