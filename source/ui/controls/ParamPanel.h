#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/KnobSlider.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/NumberBoxComplex.h"
#include "ui/controls/PersonAttachments.h"

// The control of one modulatable parameter: name, knob, a value box shown over the name while the pointer
// is over the panel, and the modulation amount box. Dropping a source button on it assigns that source
// (its "LFOnum" companion); Shift-click removes it. While a source is assigned it draws the modulation range
// as an arc over the knob, a "MOD n" mark and the live modulated position, and, while hovered, writes the
// range as text into the InfoLine.
class ParamPanel : public juce::Component,
                   public juce::DragAndDropTarget
{
public:
    ParamPanel (juce::AudioProcessorValueTreeState& tree, LFOProcessor& lfo, const juce::String& paramId,
                bool acceptsLfoDrop, InfoLine& infoLine);
    ~ParamPanel() override;

    // Where the children sit in a w x h panel.
    struct Layout
    {
        juce::Rectangle<int> valueStrip;   // the name label and the value box
        juce::Rectangle<int> knob;
        juce::Rectangle<int> amountBox;
    };
    static Layout layoutFor (int width, int height);

    // What the overlay shows, read from the parameter tree and the engine on the message thread.
    // Positions are proportions of the knob's travel.
    struct Modulation
    {
        int source = 0;            // 1..8; 0 when none is assigned
        double base = 0.0;         // the knob's own value
        double top = 0.0;          // the far end of the range (below base for negative amounts)
        double position = 0.0;     // the live modulated value
        bool sourceOn = false;

        // True when both draw the same overlay: the live position counts only while the dot is drawn.
        bool drawsSameAs (const Modulation& other) const noexcept;
    };
    // Allocation-free.
    Modulation readModulation() const;

    // For the owner's refresh timer: asks for a repaint when the overlay would differ from the one last
    // painted (source, range, dot), and says whether it did. Cheap and allocation-free; a hidden panel asks
    // for nothing (showing it repaints it).
    bool refreshModulation();

    // The arc the overlay draws on, from the knob's bounds and rotary angles. Painting and tests share it.
    struct Arc
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        float startAngle = 0.0f, endAngle = 0.0f;
        float knobWidth = 0.0f;
        juce::Rectangle<int> markArea;   // where "MOD n" is written

        float angleAt (double proportion) const noexcept;
        juce::Point<float> pointAt (double proportion) const noexcept;
    };
    Arc arcGeometry() const;

    // True while a source (1..8) is assigned.
    bool isAssigned() const noexcept;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // Declaration order matters: the attachments go before the controls they bind.
    std::unique_ptr<KnobSlider> knob;
    std::unique_ptr<NumberBox> numberBox;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<NumberBoxComplex> amountBox;
    std::unique_ptr<PersonSliderAttachment> knobAttachment;
    std::unique_ptr<PersonSliderAttachment> amountAttachment;

    const juce::String paramId, lfoNumId, lfoAmountId;
    bool dragHover = false;
    const bool acceptsLfoDrop;
    bool mouseOver = false;
    // Written by the owner together with setEnabled (! flag): while true the panel ignores the mouse and
    // drops and draws no modulation.
    bool panelDisabled = false;

private:
    void showAmountBoxIfAssigned();
    void writeSource (int sourceNumber);
    void drawModulation (juce::Graphics&, const Modulation&);
    void refreshRangeText (const Modulation&);
    Modulation shownModulation() const;

    // The overlay of the last paint that covered the whole panel.
    Modulation painted;

    juce::AudioProcessorValueTreeState& tree;
    LFOProcessor& lfo;
    InfoLine& infoLine;

    juce::RangedAudioParameter& parameter;
    std::atomic<float>& rawValue;
    std::atomic<float>& rawSource;
    std::atomic<float>& rawAmount;
};
