#include "ui/controls/InfoLine.h"

#include "ui/controls/Palette.h"

void InfoLine::showText (const juce::String& s)
{
    // Hovered knob panels call this at every paint; only a new text is worth a repaint.
    setVisible (s.isNotEmpty());
    if (s == text)
        return;
    text = s;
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
