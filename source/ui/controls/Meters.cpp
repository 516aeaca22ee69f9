/*
 * Turns levels into bars and indicators that the owner's refresh timer polls. A
 * VerticalGradientMeter pulls a dB value from its supplier on each paint and refresh, and repaints
 * only when the bar moves. VMeters feeds two of them from one Vmeter's channels 0 and 1, and the
 * AnalogDisplay types repaint only when a written value changes.
 */
#include "ui/controls/Meters.h"

#include "engine/VMeter.h"
#include "ui/controls/Palette.h"

#include <cmath>

namespace Gui
{
VerticalGradientMeter::VerticalGradientMeter (std::function<float()> levelInDb) : valueSupplier (std::move (levelInDb))
{
    setOpaque (false);
}

float VerticalGradientMeter::barHeight (float levelDb, int componentHeight)
{
    // Linear in dB over the full component height: 0 dB in a 132 px meter gives (0 + 60) * 132 /
    // 66 = 120 px. Levels below -60 dB come out negative, and the visible height is then clamped
    // to the 126 px inside the inset.
    return (levelDb - minDb) * (float) componentHeight / rangeDb;
}

float VerticalGradientMeter::visibleBarHeight (float levelDb) const
{
    const float inner = (float) juce::jmax (getHeight() - 2 * inset, 0);
    const float bar = juce::jmin (inner, barHeight (levelDb, getHeight()));
    // A NaN level from a broken supplier draws an empty bar like silence.
    return bar > 0.0f ? bar : 0.0f;
}

void VerticalGradientMeter::resized()
{
    rebuildGradient();
}

void VerticalGradientMeter::rebuildGradient()
{
    const float h = (float) getHeight();
    gradientColours = { Palette::panelColour, Palette::secondaryColour, Palette::scopeColour };
    // The gradient runs bottom to top over the whole component height, so each pixel's colour
    // depends on where it is, not on the bar's length.
    gradient = juce::ColourGradient (Palette::panelColour, 0.0f, h, Palette::scopeColour, 0.0f, 0.0f, false);
    gradient.addColour (0.5, Palette::secondaryColour);
}

void VerticalGradientMeter::paint (juce::Graphics& g)
{
    const auto inner = juce::Rectangle<int> (inset, inset, juce::jmax (getWidth() - 2 * inset, 0),
                                             juce::jmax (getHeight() - 2 * inset, 0))
                           .toFloat();
    g.setColour (Palette::backgroundColour);
    g.fillRect (inner);

    const float bar = visibleBarHeight (valueSupplier ? valueSupplier() : minDb);
    paintedBarHeight = bar;
    if (bar <= 0.0f)
        return;

    // Built once per size; a palette change also rebuilds it, so the bar never keeps the old colours.
    if (gradientColours != std::array<juce::Colour, 3> { Palette::panelColour, Palette::secondaryColour, Palette::scopeColour })
        rebuildGradient();
    g.setGradientFill (gradient);
    g.fillRect (inner.withTop (inner.getBottom() - bar));
}

bool VerticalGradientMeter::refresh()
{
    const float bar = visibleBarHeight (valueSupplier ? valueSupplier() : minDb);
    // A move of half a pixel or more, or a switch between empty and non-empty, repaints.
    // paintedBarHeight starts at -1, so the first refresh always repaints.
    const bool changed = std::abs (bar - paintedBarHeight) >= 0.5f || (bar == 0.0f) != (paintedBarHeight == 0.0f);
    if (changed)
        repaint();
    return changed;
}
} // namespace Gui

//==============================================================================
namespace
{
std::function<float()> levelOf (Vmeter* meter, int channel)
{
    if (meter == nullptr)
        return [] { return Vmeter::floorDb; };
    // The lambda keeps the raw pointer and reads it on every paint and refresh, so the meter
    // object must outlive these components.
    return [meter, channel] { return meter->getRmsLevel (channel); };
}
} // namespace

VMeters::VMeters (Vmeter* meter) : meterL (levelOf (meter, 0)), meterR (levelOf (meter, 1))
{
    addAndMakeVisible (meterL);
    addAndMakeVisible (meterR);
}

void VMeters::resized()
{
    const int w = getWidth(), h = getHeight();
    const int barH = juce::jmax (h - 10, 0);
    // Both bars meet at the centre line: a width of 40 puts the left bar at x 4 and the right bar
    // at x 20, each 16 wide, with 5 px free above and below.
    meterL.setBounds (w / 2 - 16, 5, juce::jmin (w, 16), barH);
    meterR.setBounds (w / 2, 5, juce::jmax (0, juce::jmin (w - juce::jmin (w, 16), 16)), barH);
}

void VMeters::refresh()
{
    meterL.refresh();
    meterR.refresh();
}

//==============================================================================
void AnalogDisplay::setValue (float v)
{
    if (v == value)
        return;
    value = v;
    repaint();
}

void AnalogDisplay::resized()
{
    width = getWidth();
    height = getHeight();
}

juce::uint8 AnalogLed::alphaFor (float v)
{
    // The not-greater-than-zero test also maps NaN to 0; 0.5 gives roundToInt (127.5) = 128.
    if (! (v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (v * 255.0f);
}

void AnalogLed::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> lamp (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Palette::backgroundColour);
    g.fillEllipse (lamp);
    g.setColour (Palette::primaryColour.withAlpha (alphaFor (value)));
    g.fillEllipse (lamp);
}

juce::Rectangle<float> AnalogInd::dotBounds() const
{
    const float w = (float) width, h = (float) height, d = w * 0.5f;
    // A non-finite value parks the dot at the top rather than sending the rasteriser infinite coordinates.
    const float v = std::isfinite (value) ? value : 0.0f;
    // The dot's diameter is half the width and it starts a quarter in, so it centres in the slot;
    // its top travels from 0 to h - d. For example, width 20, height 100 and value 0.5 give a 10
    // px dot at (5, 45).
    return { 0.25f * w, v * (h - d), d, d };
}

void AnalogInd::paint (juce::Graphics& g)
{
    const float w = (float) width, h = (float) height;
    g.setColour (Palette::backgroundColour);
    g.fillRoundedRectangle (0.2f * w, 0.0f, 0.6f * w, h, 5.0f);
    g.setColour (Palette::primaryColour);
    g.fillEllipse (dotBounds());
}
