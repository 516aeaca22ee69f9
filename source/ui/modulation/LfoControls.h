#pragma once

#include <atomic>
#include <climits>
#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/LFOProcessor.h"
#include "ui/controls/ComboBoxWrapper.h"
#include "ui/controls/PersonAttachments.h"
#include "ui/controls/ComboBoxWrapperImage.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/ParamPanel.h"
#include "ui/controls/ToggleControl.h"

// The strip of one modulation source n: on switch, Freq or Rate knob (Free or Sync), shape buttons and the
// Free/Sync buttons, all bound to the source's own parameters.
//
// The strip only shows those parameters: the modulation engine writes them into the source itself, on
// whatever thread changes them. What the strip does add is the editor change of a new shape, which the
// modulation panel handles (onShapeChanged, for the shown source only). A shape change is only noted in an
// atomic inside the parameter's listener, which may run while the parameter tree's lock is held (a restore
// on the host's thread, an undo): on the message thread the strip hands it over at the next turn of the
// loop, from any other thread (host automation, possibly the audio thread) the panel's timer does
// (deliverPendingShape). No component is touched and nothing allocated inside the listener, and no message
// is posted off the message thread.
class LfoControls : public juce::Component,
                    public juce::AudioProcessorValueTreeState::Listener,
                    private juce::AsyncUpdater
{
public:
    LfoControls (LFOProcessor&, juce::AudioProcessorValueTreeState&, std::function<void (int, int)> onShapeChanged,
                 juce::String name, InfoLine&);
    ~LfoControls() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // The shape parameter's listener, on the thread that changed it: notes the change for
    // deliverPendingShape.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Message thread: passes a shape change noted on another thread to onShapeChanged. True when one was
    // waiting.
    bool deliverPendingShape();

    // The source's lock-section IDs: "LFO_" n, the on switch, the Freq knob with its two companions, the
    // Rate knob with its two, the shape and the sync choice.
    juce::StringArray getParameterIds() const;

    // The source number n.
    int sourceNumber() const { return lfoName.getIntValue(); }

    struct Layout
    {
        juce::Rectangle<int> shapeSelector, knob, enableToggle, syncSelector;
    };
    static Layout layoutFor (int width, int height);

    //==============================================================================
    // Declaration order matters: every attachment goes before the control it binds, each selector after
    // its box.
    std::unique_ptr<ToggleControl> enableToggle;
    std::unique_ptr<PersonButtonAttachment> enableAttachment;
    const juce::ParameterID isOnId;
    std::unique_ptr<juce::ComboBox> syncCombo;
    std::unique_ptr<ComboBoxWrapper> syncSelector;
    std::unique_ptr<PersonComboBoxAttachment> syncAttachment;
    const juce::ParameterID syncId;
    std::unique_ptr<juce::ComboBox> shapeCombo;
    std::unique_ptr<ComboBoxWrapperImage> shapeSelector;
    std::unique_ptr<PersonComboBoxAttachment> shapeAttachment;
    const juce::ParameterID shapeId;
    std::unique_ptr<ParamPanel> freqPanel;
    std::unique_ptr<ParamPanel> ratePanel;
    const juce::ParameterID rateId;
    const juce::ParameterID freqId;
    const juce::String lfoName;
    const std::function<void (int, int)> onShapeChanged;

    static constexpr int shapeRadioGroup = 639, syncRadioGroup = 12;

private:
    void applySyncChoice();
    void handleAsyncUpdate() override { deliverPendingShape(); }

    juce::AudioProcessorValueTreeState& tree;
    LFOProcessor& lfoProcessor;
    InfoLine& infoLine;

    static constexpr int noPendingShape = INT_MIN;
    std::atomic<int> pendingShape { noPendingShape };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoControls)
};
