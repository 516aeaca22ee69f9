#pragma once

#include "ui/controls/CustomLabel.h"
#include "ui/controls/LookAndFeelCustom.h"

// The editor style with a larger (20-pixel) value-box text, for the step editor's step-count box. The step
// editor names it as its own nested type (an alias), so it stays reachable from the controls folder too.
class CustomNumerBoxLookAndFeel : public LookAndFeelCustom
{
public:
    juce::Label* createSliderTextBox (juce::Slider& slider) override
    {
        return CustomLabel::createForSlider (slider, 20.0f);
    }
};
