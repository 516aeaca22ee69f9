#pragma once

#include "ui/controls/Icon.h"

// A button that draws a vector icon fitted into its bounds. A press shows a soft disc behind the icon;
// a disabled button draws its icon at half alpha; a toggling button that is on draws in its on colour.
class IconButton : public juce::Button, private juce::Value::Listener
{
public:
    IconButton (const Icon& icon, float scaleX, float scaleY, juce::Colour iconColour);
    ~IconButton() override;

    void setIconColour (juce::Colour c);
    juce::Colour getIconColour() const noexcept { return iconColour; }
    void setOnColour (juce::Colour c);
    juce::Colour getOnColour() const noexcept { return onColour; }

    // The colour the icon is drawn in now (state, enablement and toggle taken into account).
    juce::Colour currentIconColour() const;

    const Icon& getIcon() const noexcept { return icon; }

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    void valueChanged (juce::Value&) override;

    Icon icon;
    float iconScaleX, iconScaleY;
    juce::Colour iconColour;
    juce::Colour onColour { juce::Colours::black.withAlpha ((juce::uint8) 0xBF) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
