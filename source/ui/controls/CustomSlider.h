#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider whose value text follows a display mode chosen by its text value suffix:
//   "note"                                  MIDI note names (60 is "C3")
//   "simple", "triplet", "dotted", "dot_trip" musical note values of the synced delay (0..20 range)
//   anything else                           the value with 2 decimals and the suffix; " Hz" and " ms"
//                                           switch to " kHz" and " s" from 1000 up
// With no suffix and a text function set (a parameter attachment sets one), that function decides.
class CustomSlider : public juce::Slider
{
public:
    CustomSlider();

    void valueChanged() override;
    juce::String getTextFromValue (double value) override;

    // The value as of the last valueChanged(); the main panel restores the Delay knob from it.
    float lastValue = 0.0f;

    juce::StringArray noteNames;      // 97 entries, "C-2" .. "C6"
    juce::StringArray simpleValues;   // 9
    juce::StringArray tripletValues;  // 15
    juce::StringArray dottedValues;   // 15
    juce::StringArray dotTripValues;  // 21
};
