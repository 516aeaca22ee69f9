#pragma once

#include "ui/controls/NumberBox.h"

// A value box with its own range (step 1), default, suffix and fixed decimals. With hideWhenDone it hides
// itself once a typed value is committed or a click elsewhere takes its focus; a drag keeps it shown.
class NumberBoxComplex : public NumberBox
{
public:
    NumberBoxComplex (const juce::String& name, float minimum, float maximum, float defaultValue,
                      const juce::String& suffix, int decimals, bool hideWhenDone, bool unused = false);

    juce::String getTextFromValue (double value) override;
    void focusLost (FocusChangeType cause) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    float minimum, maximum, defaultValue;
    bool hideWhenDone;
    int decimals;

private:
    bool isBeingDragged() const;
    void finishEdit();

    bool buttonHeld = false;   // between this box's own mouse-down and mouse-up
};
