#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class Vmeter;

namespace Gui
{
// A vertical level bar in dB: empty at -60 dB, reaching the component's full height at +6 dB, coloured by
// height from the panel colour at the bottom through the secondary colour to the scope colour at the top.
class VerticalGradientMeter : public juce::Component
{
public:
    static constexpr float minDb = -60.0f;
    static constexpr float rangeDb = 66.0f; // -60 dB to +6 dB over the component height
    static constexpr int inset = 3;

    explicit VerticalGradientMeter (std::function<float()> levelInDb);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // For the owner's refresh timer: repaints only when the bar moved by half a pixel or more since it was
    // painted; returns whether it did.
    bool refresh();

    // Bar height in pixels for a level, for a component of the given height.
    static float barHeight (float levelDb, int componentHeight);

private:
    float visibleBarHeight (float levelDb) const;
    void rebuildGradient();

    std::function<float()> valueSupplier;
    juce::ColourGradient gradient;
    std::array<juce::Colour, 3> gradientColours; // bottom, middle, top when it was built
    float paintedBarHeight = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalGradientMeter)
};
} // namespace Gui

// The left and right input level bars of the main panel, two 16-pixel bars meeting at the centre line.
// Without a meter object both read silence.
class VMeters : public juce::Component
{
public:
    explicit VMeters (Vmeter* meter);

    void resized() override;
    void refresh();

    Gui::VerticalGradientMeter meterL, meterR;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMeters)
};

// A small display of one value that the owner writes on its refresh timer; it repaints only on a change.
class AnalogDisplay : public juce::Component
{
public:
    void setValue (float v);
    float getValue() const noexcept { return value; }

    void resized() override;

protected:
    float value = 0.0f;
    int width = 0, height = 0; // copied in resized for paint
};

// A round lamp whose brightness follows a value from 0 to 1 (the ducking or gating gain).
class AnalogLed : public AnalogDisplay
{
public:
    void paint (juce::Graphics& g) override;

    // The lamp colour's alpha for a value: clamped to 0..1, times 255, rounded.
    static juce::uint8 alphaFor (float value);
};

// A slot with a dot that moves from the top (0) to the bottom (1) with the delay-time modulator.
class AnalogInd : public AnalogDisplay
{
public:
    void paint (juce::Graphics& g) override;

    // The dot's bounds for the current value and size.
    juce::Rectangle<float> dotBounds() const;
};
