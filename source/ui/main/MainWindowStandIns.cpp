#include "ui/main/MainWindowStandIns.h"

#include "ui/controls/Palette.h"

namespace standin
{
void Box::paint (juce::Graphics& g)
{
    g.setColour (Palette::panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    g.setColour (Palette::secondaryColour.withAlpha (0.4f));
    // Inset six pixels and held to one line, the title stays clear of the rounded corners.
    g.drawFittedText (title, getLocalBounds().reduced (6), juce::Justification::topLeft, 1);
}
} // namespace standin
