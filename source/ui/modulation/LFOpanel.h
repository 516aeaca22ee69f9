#pragma once

#include <array>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/modulation/LfoControls.h"
#include "ui/modulation/SourceEditor.h"

// The modulation panel "MOD": one of the eight sources at a time, its strip on the left and, on the right,
// the editor its shape asks for (drawn wavetable, random curve or step sequence).
//
// The chooser box (items "1".."8") picks the shown source; it is never shown itself: the main window lays
// the source selector strip over it. The editors come from the factories given at construction; a slot
// without one holds a placeholder. Message thread only; shape changes made on other threads reach the panel
// through each strip's pending flag, which the panel's timer collects.
class LFOpanel : public juce::Component,
                 public juce::ComboBox::Listener,
                 private juce::Timer
{
public:
    LFOpanel (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&, InfoLine&,
              const SourceEditorFactories& editors = {});
    ~LFOpanel() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    // The chooser's listener: shows the chosen source. Any other box only hides the editors.
    void comboBoxChanged (juce::ComboBox*) override;

    // Every strip's onShapeChanged: shows the editor of shape (0 drawn, 1 random, 2 steps) for source lfo, but
    // only while lfo is the shown source. The source itself is the engine's: nothing here writes to it.
    void handleShapeChange (int shape, int lfo);

    // The editor shown now, or nullptr.
    SourceEditor* visibleEditor() const;

    // The strip of source n (1..8), or nullptr.
    LfoControls* stripFor (int sourceNumber) const;

    struct Layout
    {
        juce::Rectangle<int> strip, drawEditor, otherEditors;
    };
    static Layout layoutFor (int width, int height);

    // How often shape changes noted on other threads are collected.
    static constexpr int shapeHandOverMs = 25;

    //==============================================================================
    juce::String currentName;   // the shown source, "1".."8"; empty until the first choice
    LFOProcessor& lfoProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager& undoManager;
    std::array<std::unique_ptr<LfoControls>, 8> lfoControls;   // strip i is source i + 1
    std::unique_ptr<SourceEditor> drawContainer;
    std::unique_ptr<SourceEditor> stepSeqContainer;
    std::unique_ptr<SourceEditor> chaosContainer;
    std::unique_ptr<juce::ComboBox> lfoChooser;
    InfoLine& infoLine;

private:
    void timerCallback() override;
    void hideEditors();
    void showFor (SourceEditor*, int lfo);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOpanel)
};
