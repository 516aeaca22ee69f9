#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/EmbeddedTypeface.h"

// The look of the value boxes: a 14-pixel click-through text box and a caret in the text's own colour.
// Every NumberBox owns one and sets it on itself.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();

    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    juce::SharedResourcePointer<EmbeddedTypeface> face;
};
