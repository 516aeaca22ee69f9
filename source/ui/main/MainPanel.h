#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/controls/ComboBoxWrapper.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/Meters.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/ParamPanel.h"
#include "ui/controls/PersonAttachments.h"
#include "ui/main/GrainControlsRule.h"
#include "ui/main/MainPanelLayout.h"
#include "ui/main/ParameterButtons.h"

#include <array>
#include <memory>
#include <utility>

class ProcessorObj;

// The effect's control surface under the preset bar: every effect control but the modulation sources, in
// eleven sections. Which delay controls show depends on the delay mode; where everything goes is
// MainPanelLayout's, which views show is DelayModeViews', and when the grain controls grey out is
// GrainControlsRule's. The panel only applies them.
class MainPanel : public juce::Component
{
public:
    // What the main window does for the panel: show or hide the parameter-lock masks while Ctrl and Alt are
    // held over it.
    struct Owner
    {
        virtual ~Owner() = default;
        virtual void addRemoveMaskPanels (bool show) = 0;
    };

    // One lock section: its mask (shown by the main window over the section's rectangle) and its ID list.
    class PanelComponent : public juce::Component
    {
    public:
        explicit PanelComponent (MainPanel* owner);
        ~PanelComponent() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        MainPanel* owner;
        bool sectionLocked = false;
        juce::StringArray sectionParameterIds;
    };

    static constexpr int numSectionPanels = 19;  // 0 .. 10 on this panel, 11 .. 18 the modulation sources

    MainPanel (ProcessorObj& processor, juce::AudioProcessorValueTreeState& tree, InfoLine& infoLine,
               Owner& owner);
    ~MainPanel() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    void makeKnob (std::unique_ptr<ParamPanel>& slot, const juce::String& name, float min, float max,
                   const juce::String& parameterId, float step);

    // Shows the delay controls of the chosen delay mode.
    void setDelayModeUI();
    // Divides the synced Delay knob into the note values of the Triplet and Dotted choice. Only the view: the
    // "Delay" parameter keeps its value (the knob shows it on the new grid).
    void setTempoModeUI();
    // A click on Triplet or Dotted: the view as above, then "Delay" moved onto the new grid, as one gesture.
    void changeTempoGrid();

    // Any control by the ID it is placed and shown under (see MainPanelLayout); nullptr for an unknown ID.
    juce::Component* controlFor (const juce::String& controlId) const;
    ParamPanel* knobFor (const juce::String& parameterId) const;

    // Declaration order is destruction order reversed: every attachment goes before the control it binds.
    std::unique_ptr<ParamPanel> del1, del2, gainFreq, scrubFreq, randomness, highPassFreq, lowPassFreq, feedback,
        feedbackAtten, bandWidth, prefilter, overdrive, dryWet, inputGain, delay, var, pitch, varPitch, color,
        outputGain, thresh, minimum, release;

    std::unique_ptr<BVTextButton> overdriverLimit, stereoMode;
    std::unique_ptr<BVToggleControl> midiNoteToggle;
    std::unique_ptr<BVDrawableButton> duckGate, gateFbk, duckLinExp;
    std::unique_ptr<BVTextButton> cross;
    std::unique_ptr<BVDrawableButton> glide, delayMod;
    std::unique_ptr<BVTextButton> triplet, dotted, percentage;

    using ButtonAttachment = PersonButtonAttachment;
    std::unique_ptr<ButtonAttachment> overdriverLimitAttachment, stereoModeAttachment, midiNoteAttachment,
        duckGateAttachment, duckLinExpAttachment, gateFbkAttachment, crossAttachment, glideAttachment,
        delayModAttachment, tripletAttachment, dottedAttachment, percentageAttachment;

    std::unique_ptr<juce::ComboBox> delayModeChooser;  // the mode's model; never a child
    std::unique_ptr<ComboBoxWrapper> delayModeStrip;
    std::unique_ptr<PersonComboBoxAttachment> chooserAttachment;
    std::unique_ptr<NumberBox> transposeBox;
    std::unique_ptr<PersonSliderAttachment> transposeAttachment;
    std::unique_ptr<AnalogLed> levelLed;
    std::unique_ptr<AnalogInd> modIndicator;
    std::unique_ptr<VMeters> meters;

    ProcessorObj& processor;
    juce::AudioProcessorValueTreeState& tree;
    InfoLine& infoLine;
    Owner& owner;

    bool grainControlsDisabled = false;
    std::array<PanelComponent, numSectionPanels> sectionPanels;

private:
    using Button = juce::Button;

    // Builds one of the twelve parameter buttons: toggling, named "Enable", off, a child, then bound.
    // `beforeAttachment` runs first, so handlers that must follow a loaded state see the first update.
    template <typename ButtonType>
    std::unique_ptr<ButtonAttachment> bindButton (ButtonType& button, const juce::String& tooltip,
                                                  bool visible, const std::function<void()>& beforeAttachment);

    void applyGrainControlsRule();
    void showDelayModImage();
    void showVariationView (bool del2Visible, bool varVisible, const juce::String& del1Label);

    template <size_t... I>
    static std::array<PanelComponent, sizeof...(I)> makeSectionPanels (MainPanel* owner, std::index_sequence<I...>)
    {
        return { { (static_cast<void> (I), PanelComponent (owner))... } };
    }

    GrainControlsRule grainRule;
    MainPanelLayout layout;  // of the last resize; its rectangles are the children's bounds
    std::shared_ptr<const juce::Drawable> modulationSameImage, modulationOppositeImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
