#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's controls bound to parameters, as the framework's attachments bind them (same ranges, texts,
// gestures, and the control following the parameter), except that every value a control writes is written
// inside a GestureHistory::PersonEdit: the person's, and nothing else's. An ID the tree does not have binds
// nothing, as with the framework's.

class PersonSliderAttachment final : private juce::Slider::Listener
{
public:
    PersonSliderAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Slider& slider);
    ~PersonSliderAttachment() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void show (float plainValue);

    juce::Slider& slider;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool following = false;   // while the slider follows the parameter
};

class PersonButtonAttachment final : private juce::Button::Listener
{
public:
    PersonButtonAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Button& button);
    ~PersonButtonAttachment() override;

private:
    void buttonClicked (juce::Button*) override;
    void show (float plainValue);

    juce::Button& button;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool following = false;
};

class PersonComboBoxAttachment final : private juce::ComboBox::Listener
{
public:
    PersonComboBoxAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::ComboBox& box);
    ~PersonComboBoxAttachment() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void show (float plainValue);

    juce::ComboBox& box;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool following = false;
};
