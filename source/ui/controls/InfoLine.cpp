#include "ui/controls/InfoLine.h"

#include "ui/controls/Palette.h"

void InfoLine::showText (const juce::String& s)
{
    text = s;
    setVisible (s.isNotEmpty());
    repaint();
}

void InfoLine::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (Palette::panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) h / 2.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (20.0f));
    g.drawFittedText (text, 15, 0, juce::jmax (w - 30, 0), juce::jmax (h, 0), juce::Justification::centred, 1);
}
