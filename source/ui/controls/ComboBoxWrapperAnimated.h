#pragma once

#include <array>

#include "ui/controls/ComboBoxWrapper.h"

class LFOpanel;

// The modulation source chooser: one button per source "1".."8" over the modulation panel's chooser box.
// Around the button of every source that is switched on it draws a short arc at the source's current phase
// (12 o'clock is phase 0, clockwise), and a red dashed outline around the button of every locked source.
// A 25 ms timer repaints the strip when an arc has moved. Message thread; the phases are read without a
// lock while the audio thread advances them, so an arc may lag one frame.
class ComboBoxWrapperAnimated : public ComboBoxWrapper, public juce::Timer
{
public:
    explicit ComboBoxWrapperAnimated (LFOpanel& panel);
    ~ComboBoxWrapperAnimated() override;

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    // What the strip draws for each source: whether it has an arc now, and where the arc is centred
    // (radians clockwise from 12 o'clock).
    struct ArcState
    {
        bool shown = false;
        float angle = 0.0f;
        bool operator== (const ArcState& o) const noexcept { return shown == o.shown && angle == o.angle; }
        bool operator!= (const ArcState& o) const noexcept { return ! (*this == o); }
    };
    using Arcs = std::array<ArcState, 8>;
    Arcs currentArcs() const;

    // The ellipse an arc runs on and the outline of a lock mark, for a button's bounds.
    static juce::Rectangle<float> arcEllipse (juce::Rectangle<int> button);
    static juce::Rectangle<float> lockOutline (juce::Rectangle<int> button);

    static constexpr int frameMs = 25;
    static constexpr float arcHalfWidth = 0.5f;   // radians either side of the phase
    static constexpr juce::uint32 lockColour = 0xFFFF0000;

    LFOpanel* lfoPanel;
    // Per source, draw the lock outline. Written by the main window before it repaints.
    bool lockedMarks[8] {};

    // How many times the timer found the arcs moved and asked for a repaint.
    int framesRequested() const noexcept { return frames; }

private:
    Arcs painted;
    int frames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxWrapperAnimated)
};
