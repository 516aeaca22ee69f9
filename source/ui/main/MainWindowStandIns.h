#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Plain stand-ins for the main window's parts that are not in the tree yet. Each shows where its part goes
// and offers only what the window reaches into; the window names them through the aliases in MainWindow.h,
// so a real part replaces its stand-in there.
namespace standin
{
// Paints a titled, panel-coloured box so a snapshot shows where the part will be.
class Box : public juce::Component
{
public:
    explicit Box (juce::String titleToShow) : title (std::move (titleToShow)) {}
    void paint (juce::Graphics&) override;

private:
    juce::String title;
};

class AboutButton : public Box
{
public:
    AboutButton() : Box ("About") {}
    juce::Component aboutComponent;
};
} // namespace standin
