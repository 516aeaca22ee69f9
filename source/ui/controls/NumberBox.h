#pragma once

#include "ui/controls/CustomLookAndFeel.h"
#include "ui/controls/CustomSlider.h"

// A borderless value box: drag vertically to change it (velocity drag with the pointer hidden, 20 times
// finer with Ctrl, the pointer put back where the drag began), or press a digit or minus to type a value.
// While it has the keyboard focus it marks its four corners.
class NumberBox : public CustomSlider
{
public:
    explicit NumberBox (bool unused = false);
    ~NumberBox() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Velocity-drag sensitivity without and with Ctrl held.
    static constexpr double dragSensitivity = 0.1;
    static constexpr double fineDragSensitivity = 0.005;

    bool drawFocusCorners = true;

private:
    // The drag parameters every box starts with (the offset differs slightly from the one used once a
    // drag is under way).
    void useStartingDragParameters();

    CustomLookAndFeel lookAndFeel;
};
