#pragma once

#include "engine/VMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A round scope of the last 512 output frames: an XY figure of right against left, or the left channel over
// time. A click switches between the two. The ring is read as plain values while the audio thread writes
// it; a frame that mixes two blocks only shows for one frame.
class Oscilloscope : public juce::Component, public juce::Timer
{
public:
    static constexpr int ringFrames = Vmeter::scopeSize;
    using Ring = float[2][ringFrames]; // row 0 left, row 1 right
    using SharedRing = Vmeter::ScopeRing; // the same, as the audio thread writes it

    // The ring is not owned and must outlive the scope; without one only the face is drawn.
    explicit Oscilloscope (const SharedRing* scopeRing);
    ~Oscilloscope() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Repaints when the ring or the mode changed since the last paint.
    void timerCallback() override;
    bool frameChanged() const;

    bool isXYMode() const noexcept { return xyMode; }

    // Samples further out than this are drawn at this value: a sane host never gets near it, and it keeps
    // path coordinates in the range the rasteriser handles.
    static constexpr float sampleLimit = 8.0f;

    // The trace for one frame in a w x h component; non-finite samples are left out, and so are time-trace
    // frames more than timeTraceMargin pixels beyond the right edge.
    static constexpr float timeTraceMargin = 8.0f;

    static void buildTrace (juce::Path& trace, const Ring& frame, bool xy, float w, float h);

    // The 700 x 706 face picture, from the image cache.
    static juce::Image facePicture();

private:
    void rebuildUnderlay (float pixelScale);
    void drawOverlay (juce::Graphics& g) const; // grid, centre cross and bezel, inside the clip

    const SharedRing* scopeRing;
    bool xyMode = true;

    juce::Image background;          // the face picture at its own size
    juce::Image underlay;            // background and face at the component's size in device pixels
    float underlayScale = 0.0f;
    juce::Colour underlayBackground;
    juce::Path clipShape, bezel;

    Ring lastFrame {};
    bool lastXY = true, paintedOnce = false;
    juce::Path trace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscilloscope)
};
