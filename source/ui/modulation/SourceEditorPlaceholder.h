#pragma once

#include "ui/modulation/SourceEditor.h"

// Stands in the panel's slot of an editor that is not given: a panel-coloured area naming the editor and
// the source it was pointed at. Opaque, like the editors.
class SourceEditorPlaceholder : public SourceEditor
{
public:
    explicit SourceEditorPlaceholder (juce::String editorTitle);

    void changeLFO (int sourceNumber) override;
    void paint (juce::Graphics&) override;

    const juce::String title;
    int sourceNumber = 0;   // 0 until pointed at a source
};
