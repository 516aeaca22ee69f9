#include "ui/modulation/Chaos.h"

#include "ui/controls/Palette.h"
#include "ui/modulation/ChaosModel.h"
#include "ui/modulation/CurvePainting.h"

Chaos::Chaos()
{
    setOpaque (true);
}

Chaos::~Chaos() = default;

void Chaos::resized()
{
    if (lfo != nullptr)
        drawBackground();
}

void Chaos::drawBackground()
{
    const int w = getWidth(), hh = ChaosModel::drawingHeight (getHeight());
    if (w <= 0 || hh <= 0 || lfo == nullptr)
        return;

    const auto curve = ChaosModel::takeSnapshot (*lfo);
    drawnKind = curve.kind;

    background = juce::Image (juce::Image::ARGB, w, hh, true);
    juce::Graphics g (background);
    CurvePainting::strokeOutline (g, ChaosModel::curveOutline (curve, w, hh), 2.0f, Palette::primaryColour);
    repaint();
}

void Chaos::paint (juce::Graphics& g)
{
    const int w = getWidth(), hh = ChaosModel::drawingHeight (getHeight());
    g.fillAll (Palette::panelColour);
    CurvePainting::drawCentreLine (g, (float) (hh / 2), (float) w, juce::Colours::white);

    if (lfo == nullptr)
        return;

    // The source raises the flag at every cycle of a random kind: the picture follows cycle by cycle.
    if (ChaosModel::modeForKind (drawnKind) != 0 && lfo->tablesChanged)
    {
        lfo->tablesChanged = false;
        drawBackground();
    }

    if (background.isValid())
        g.drawImageAt (background, 0, 0);

    if (lfo->isOn)
        CurvePainting::drawPlayhead (g, ChaosModel::playhead (lfo->phase, lfo->outputValue, w, hh),
                                     Palette::secondaryColour, Palette::selectionColour);
}
