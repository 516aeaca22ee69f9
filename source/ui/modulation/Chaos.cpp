#include "ui/modulation/Chaos.h"

#include "ui/controls/Palette.h"
#include "ui/modulation/ChaosModel.h"
#include "ui/modulation/CurvePainting.h"

#include <cstring>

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

    drawnCurve = ChaosModel::takeSnapshot (*lfo);
    drawnKind = drawnCurve.kind;
    outline = ChaosModel::curveOutline (drawnCurve, w, hh);
    strokeBackground();
}

void Chaos::strokeBackground()
{
    const int w = getWidth(), hh = ChaosModel::drawingHeight (getHeight());
    if (w <= 0 || hh <= 0)
        return;

    background = juce::Image (juce::Image::ARGB, w, hh, true);
    juce::Graphics g (background);
    CurvePainting::strokeOutline (g, outline, 2.0f, Palette::primaryColour);
    repaint();
}

void Chaos::paletteChanged()
{
    if (background.isValid())
        strokeBackground();
    repaint();
}

bool Chaos::sourceHasNewValues() const
{
    // The source draws new values at every cycle of a random kind; the engine may also give it its kind
    // after the picture was drawn (a new shape takes its kind a moment later). Told by comparing with what
    // was drawn, not by the source's flag: the flag is the engine's, and a view that cleared it would hide
    // a draw from any other reader. A copy torn by a draw under way differs from the finished values, so
    // the picture catches up at the next tick.
    if (lfo == nullptr)
        return false;
    const auto now = ChaosModel::takeSnapshot (*lfo);
    if (now.kind != drawnCurve.kind)
        return true;
    // Bit for bit, so that values a source should never hold (NaN) do not count as new at every tick.
    return ChaosModel::modeForKind (now.kind) != 0
           && (std::memcmp (now.curveTable.data(), drawnCurve.curveTable.data(), sizeof (now.curveTable)) != 0
               || std::memcmp (now.history.data(), drawnCurve.history.data(), sizeof (now.history)) != 0);
}

std::optional<EditorMath::Playhead> Chaos::playheadNow() const
{
    if (lfo == nullptr || ! lfo->isOn)
        return std::nullopt;
    return ChaosModel::playhead (lfo->phase, lfo->outputValue, getWidth(), ChaosModel::drawingHeight (getHeight()));
}

bool Chaos::repaintIfMoved()
{
    if (! sourceHasNewValues() && playheadNow() == paintedPlayhead)
        return false;
    repaint();
    return true;
}

void Chaos::paint (juce::Graphics& g)
{
    const int w = getWidth(), hh = ChaosModel::drawingHeight (getHeight());
    g.fillAll (Palette::panelColour);
    CurvePainting::drawCentreLine (g, (float) (hh / 2), (float) w, juce::Colours::white);

    // The picture follows the source cycle by cycle, and the kind the engine gives it.
    if (sourceHasNewValues())
        drawBackground();

    if (lfo != nullptr && background.isValid())
        g.drawImageAt (background, 0, 0);

    const auto playhead = playheadNow();
    if (g.getClipBounds().contains (getLocalBounds()))
        paintedPlayhead = playhead;
    if (playhead)
        CurvePainting::drawPlayhead (g, *playhead, Palette::secondaryColour, Palette::selectionColour);
}
