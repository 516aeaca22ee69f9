#pragma once

#include <utility>

#include "ui/controls/CustomSlider.h"

// The rotary knob of a ParamPanel, named after its parameter.
class KnobSlider : public CustomSlider
{
public:
    explicit KnobSlider (const juce::String& parameterId) : paramId (&parameterId) { setName (parameterId); }

    // Shift-click belongs to the panel (it removes the knob's source): the knob starts no drag of its own,
    // so the host hears one gesture, on the source's parameter only.
    void mouseDown (const juce::MouseEvent& e) override
    {
        shiftPress = e.mods.isShiftDown();
        if (! shiftPress)
            CustomSlider::mouseDown (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! shiftPress)
            CustomSlider::mouseDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! std::exchange (shiftPress, false))
            CustomSlider::mouseUp (e);
    }
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! e.mods.isShiftDown())
            CustomSlider::mouseDoubleClick (e);
    }

    const juce::String* paramId;   // the owning panel's parameter ID

private:
    bool shiftPress = false;
};
