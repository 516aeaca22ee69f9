// What one frame of the scope and of the level bars costs to paint, at scale 1 and 2, into an image.
#include "engine/VMeter.h"
#include "ui/controls/Meters.h"
#include "ui/controls/Oscilloscope.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// A stereo figure that fills the scope: two sines a fifth apart; or, the costliest figure to draw,
// uncorrelated noise, whose XY segments cross the whole circle.
void fillRing (Oscilloscope::SharedRing& ring, int frame, bool noise)
{
    juce::Random random (frame);
    for (int i = 0; i < Oscilloscope::ringFrames; ++i)
    {
        const float t = (float) (i + frame * 7) / 64.0f;
        ring[0][i] = noise ? random.nextFloat() * 1.6f - 0.8f : 0.8f * std::sin (t * juce::MathConstants<float>::twoPi);
        ring[1][i] = noise ? random.nextFloat() * 1.6f - 0.8f : 0.8f * std::sin (t * 1.5f * juce::MathConstants<float>::twoPi);
    }
}

void paintInto (juce::Component& c, juce::Image& image, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
}

// One 33 ms frame: the ring has moved on since the last one. Second argument: 0 time trace of the sines,
// 1 XY figure of the sines, 2 XY figure of noise.
void BM_PaintScope (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    const bool xy = state.range (1) != 0, noise = state.range (1) == 2;
    auto ring = std::make_unique<Vmeter>();
    Oscilloscope scope (&ring->scopeBuffer);
    scope.stopTimer();
    scope.setSize (200, 200);
    if (! xy)
        scope.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &scope, &scope,
                           juce::Time(), {}, juce::Time(), 1, false });
    juce::Image image (juce::Image::ARGB, (int) (200 * scale), (int) (200 * scale), true);
    paintInto (scope, image, scale); // layers for this scale
    int frame = 0;
    for (auto _ : state)
    {
        fillRing (ring->scopeBuffer, ++frame, noise);
        paintInto (scope, image, scale);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
    state.SetLabel (noise ? "xy noise" : (xy ? "xy sines" : "time sines"));
}
BENCHMARK (BM_PaintScope)->ArgsProduct ({ { 1, 2 }, { 0, 1, 2 } })->Unit (benchmark::kMicrosecond);

// A new size: the face is rescaled and the layers redrawn once, then the frame is painted.
void BM_ResizeScope (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    auto ring = std::make_unique<Vmeter>();
    fillRing (ring->scopeBuffer, 0, false);
    Oscilloscope scope (&ring->scopeBuffer);
    scope.stopTimer();
    juce::Image image (juce::Image::ARGB, (int) (201 * scale), (int) (201 * scale), true);
    int size = 200;
    for (auto _ : state)
    {
        size = size == 200 ? 201 : 200;
        scope.setSize (size, size);
        paintInto (scope, image, scale);
    }
}
BENCHMARK (BM_ResizeScope)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// The two level bars at the main panel's size, reading a meter object that holds a signal.
void BM_PaintMeters (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    auto vmeter = std::make_unique<Vmeter>();
    vmeter->initBuffer (48000.0, 512);
    vmeter->getRmsLevel (0);
    std::vector<float> left (512), right (512);
    for (int i = 0; i < 512; ++i)
    {
        left[(size_t) i] = 0.5f * std::sin ((float) i * 0.05f);
        right[(size_t) i] = 0.25f * std::sin ((float) i * 0.07f);
    }
    for (int b = 0; b < 8; ++b)
        vmeter->pushBlock (left.data(), right.data(), 512);
    VMeters meters (vmeter.get());
    meters.setSize (40, 92);
    juce::Image image (juce::Image::ARGB, (int) (40 * scale), (int) (92 * scale), true);
    for (auto _ : state)
    {
        paintInto (meters, image, scale);
        benchmark::DoNotOptimize (image.getPixelAt (10, 50));
    }
}
BENCHMARK (BM_PaintMeters)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace
