#pragma once

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"

// One of the modulation panel's three source editors (drawn wavetable, step sequence, random curve), as the
// panel sees it. The panel owns one of each, shows at most one at a time and tells it which source to edit.
// Message thread only.
class SourceEditor : public juce::Component
{
public:
    // Points the editor at source n (1..8); any other n leaves it unchanged.
    virtual void changeLFO (int sourceNumber) = 0;

    // The panel has just made this editor the visible one because source n's shape asks for it: point at
    // the source and reload the view (the drawn editor renders its curve from the tree again, the random
    // editor redraws its curve).
    virtual void showSource (int sourceNumber) { changeLFO (sourceNumber); }

    // Reloads the shown source from the tree: after undo, redo and state loads.
    virtual void refreshUI() {}
};

// How the panel gets its editors. An empty factory gives a plain placeholder in that slot.
struct SourceEditorFactories
{
    using Factory = std::function<std::unique_ptr<SourceEditor> (LFOProcessor&, juce::AudioProcessorValueTreeState&,
                                                                 juce::UndoManager&)>;
    Factory draw, stepSeq, chaos;
};
