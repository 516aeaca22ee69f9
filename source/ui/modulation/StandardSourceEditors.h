/*
 * Gives the panel one factory for each of its three editors; each lambda forwards the engine, the
 * parameter state and the undo manager to its container.
 */
#pragma once

#include "ui/modulation/ChaosContainer.h"
#include "ui/modulation/DrawContainer.h"
#include "ui/modulation/SourceEditor.h"
#include "ui/modulation/StepSeqContainer.h"

// The modulation panel's three real editors: drawn wavetable, step sequence and random curve.
inline SourceEditorFactories standardSourceEditors()
{
    SourceEditorFactories editors;
    editors.draw = [] (LFOProcessor& engine, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo)
    { return std::make_unique<DrawContainer> (engine, tree, undo); };
    // StepSeqContainer's constructor takes the parameter state before the engine, so its arguments
    // come in the other order from the two others.
    editors.stepSeq = [] (LFOProcessor& engine, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo)
    { return std::make_unique<StepSeqContainer> (tree, engine, undo); };
    editors.chaos = [] (LFOProcessor& engine, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo)
    { return std::make_unique<ChaosContainer> (engine, tree, undo); };
    return editors;
}
