#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one-line strip the main window lays over the preset bar; the knob panels write the modulation range
// of the knob under the pointer into it. Hidden while its text is empty.
class InfoLine : public juce::Component
{
public:
    InfoLine() = default;

    void showText (const juce::String& s);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::String text;
};
