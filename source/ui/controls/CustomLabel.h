#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The text box of a value box. Its editor takes at most five characters of "-0123456789." and opens with
// the key that opened it already typed.
class CustomLabel : public juce::Label
{
public:
    using juce::Label::Label;

    // The text the next editor starts with: the digit or minus that a value box's key press just saw.
    static juce::String initialValue;

    // Characters the editor accepts, and how many.
    static constexpr int maxEditorLength = 5;
    static constexpr const char* allowedCharacters = "-0123456789.";

    // A value box's text box: centred, coloured from the slider's text colour, click-through so the slider
    // gets the mouse. The slider takes ownership.
    static CustomLabel* createForSlider (juce::Slider& slider, float fontHeight);

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor*) override;
};
