#pragma once

#include "ui/main/AboutComponent.h"

#include <memory>

// The maker's logo at the main window's top right. A click lays the About overlay over the whole window
// (the overlay is the window's child, not the button's); hovering lightens the button's panel.
class AboutButton : public juce::Component
{
public:
    explicit AboutButton (juce::Component& ownerWindow);
    ~AboutButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isHovered() const noexcept { return isMouseOver; }

    // The panel colour while the pointer is over the button: the palette's panel at HSL lightness 0.5.
    static juce::Colour hoverColour (juce::Colour panel);

    // Our wordmark on a 2604 x 872 frame, white on nothing.
    static std::unique_ptr<juce::Drawable> createLogo();

    juce::Component& owner;
    AboutComponent aboutComponent;

private:
    bool isMouseOver = false;
    std::unique_ptr<juce::Drawable> logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutButton)
};
