/*
 * Draws a panel-coloured, outlined area with the editor's title; changeLFO keeps a valid source
 * number and repaints so the number shows too.
 */
#include "ui/modulation/SourceEditorPlaceholder.h"

#include "ui/controls/Palette.h"

SourceEditorPlaceholder::SourceEditorPlaceholder (juce::String editorTitle) : title (std::move (editorTitle))
{
    setOpaque (true);
}

void SourceEditorPlaceholder::changeLFO (int n)
{
    if (n < 1 || n > 8)
        return;
    sourceNumber = n;
    repaint();
}

void SourceEditorPlaceholder::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panelColour);
    g.setColour (Palette::secondaryColour.withAlpha (0.35f));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 10.0f, 1.0f);
    g.setColour (Palette::secondaryColour);
    g.setFont (15.0f);
    // sourceNumber is still 0 before any valid changeLFO, so only the title shows; after changeLFO
    // (3) it reads title + " - source 3".
    const auto text = sourceNumber > 0 ? title + " - source " + juce::String (sourceNumber) : title;
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);
}
