#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "modulation/VRX_LFO.h"

// The random-curve view: the source's current random curve (held steps, ramps or a smooth curve) with a
// moving playhead. The curve is stroked into a picture only when the source draws new values or the law
// or size changes.
class Chaos : public juce::Component
{
public:
    Chaos();
    ~Chaos() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    // Strokes the source's current curve into the background picture.
    void drawBackground();

    size_t numSamples = 512;
    int drawnKind = 0;          // the source kind the picture shows
    VRX_LFO* lfo = nullptr;     // the shown source, not owned
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chaos)
};
