// The main window open and idle (audio silent, nothing moving): what its refresh timers and the repaints they
// ask for cost the message thread in one second; and what a whole-window paint costs at scales 0.5, 1 and 2.
#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "ui/main/MainWindow.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace juce
{
// One pending message; the plug-in's copy of JUCE has no modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Collects the areas the window asks to have repainted, as a window's peer would, so the benchmark can paint
// exactly those into an image afterwards.
struct DirtyAreas : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { all = true; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty.add (area); return true; }
    void releaseResources() override {}

    juce::RectangleList<int> dirty;
    bool all = false;
};

// Holds the window the way the editor does; the window's repaints end here instead of at a peer.
struct Host : juce::Component
{
    explicit Host (ProcessorObj& p) : window (p)
    {
        setCachedComponentImage (dirtyAreas);  // owned by the component from here on
        addAndMakeVisible (window);
        window.setBounds (0, 0, 820, 620);
        setBounds (0, 0, 820, 620);
        setVisible (true);
    }

    // Paints what was asked for since the last call and reports how many pixels that covered.
    int paintDirty (juce::Image& image)
    {
        auto area = dirtyAreas->all ? juce::RectangleList<int> (getLocalBounds()) : dirtyAreas->dirty;
        dirtyAreas->dirty.clear();
        dirtyAreas->all = false;
        area.clipTo (getLocalBounds());
        if (area.isEmpty())
            return 0;

        juce::Graphics g (image);
        g.reduceClipRegion (area);
        window.paintEntireComponent (g, true);

        int pixels = 0;
        for (const auto& r : area)
            pixels += r.getWidth() * r.getHeight();
        return pixels;
    }

    DirtyAreas* dirtyAreas = new DirtyAreas();
    MainWindow window;
};

struct IdleEditor
{
    IdleEditor()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        processor.processorObj->valueTreeHandler->runPendingRefresh();
        host = std::make_unique<Host> (*processor.processorObj);
        // The timers are driven by hand below, one simulated second at a time.
        host->window.stopTimer();
        host->window.oscilloscope.stopTimer();
        host->window.lfoSelector->stopTimer();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    OrvanelAudioProcessor processor;
    std::unique_ptr<Host> host;
};

// One second of the idle editor: 63 ticks of the window's 16 ms refresh, 40 of the source selector's 25 ms
// timer and 31 of the scope's 33 ms timer, each followed by painting what they asked to repaint. Real time for the second / 1 s = share of one core.
// Argument 0: the default state. For comparison, argument 1: the duck/gate lamp and the modulation indicator
// move at every tick; argument 2: the shown source runs as well (moved by hand, as audio would move it), so its
// drawn editor follows the playhead; argument 3: no audio, but all eight sources on and every effect knob
// assigned (nothing moves: it should cost what argument 0 does).
void BM_IdleWindowSecond (benchmark::State& state)
{
    const auto scenario = state.range (0);
    const bool moving = scenario == 1 || scenario == 2;
    IdleEditor editor;
    auto& processor = *editor.processor.processorObj;
    auto& shownSource = *processor.valueTreeHandler->lfoProcessor.getLfo ("1");
    if (scenario == 2)
        shownSource.isOn = true;
    if (scenario == 3)
    {
        makeEveryStageBusy (*processor.valueTreeHandler);
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
    auto& window = editor.host->window;
    juce::Image image (juce::Image::ARGB, 820, 620, true);
    editor.host->paintDirty (image);  // the first full paint is not idle work

    std::int64_t pixels = 0, paints = 0;
    for (auto _ : state)
    {
        for (int ms = 0; ms < 1000; ++ms)
        {
            bool ticked = false;
            if (ms % MainWindow::refreshIntervalMs == 0)
            {
                if (moving)
                {
                    processor.ledLevel = (float) (ms % 100) / 100.0f;
                    processor.indicatorLevel = 1.0f - processor.ledLevel.load();
                }
                if (scenario == 2)
                {
                    // A 1 Hz source.
                    shownSource.phase = (double) ms / 1000.0;
                    shownSource.outputValue = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * ms / 1000.0);
                }
                window.timerCallback();
                ticked = true;
            }
            if (ms % ComboBoxWrapperAnimated::frameMs == 0)
            {
                window.lfoSelector->timerCallback();
                ticked = true;
            }
            if (ms % 33 == 0)
            {
                window.oscilloscope.timerCallback();
                ticked = true;
            }
            if (ticked)
            {
                const int p = editor.host->paintDirty (image);
                pixels += p;
                paints += p > 0 ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize (image.getPixelAt (410, 310));
    }
    const double seconds = (double) state.iterations();
    state.counters["pixels_per_s"] = (double) pixels / seconds;
    state.counters["paints_per_s"] = (double) paints / seconds;
}
BENCHMARK (BM_IdleWindowSecond)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime();

// The whole window painted into an image at a scale, as after opening or resizing the editor.
void BM_PaintWholeWindow (benchmark::State& state)
{
    const float scale = (float) state.range (0) / 100.0f;
    IdleEditor editor;
    auto& window = editor.host->window;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (820 * scale), juce::roundToInt (620 * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.SetLabel ("scale " + std::to_string (scale));
}
BENCHMARK (BM_PaintWholeWindow)->Arg (50)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
} // namespace
