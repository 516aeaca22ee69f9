#pragma once

#include "ui/controls/CustomSlider.h"

// The rotary knob of a ParamPanel, named after its parameter.
class KnobSlider : public CustomSlider
{
public:
    explicit KnobSlider (const juce::String& parameterId) : paramId (&parameterId) { setName (parameterId); }

    const juce::String* paramId;   // the owning panel's parameter ID
};
