#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "core/PluginProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/LookAndFeelCustom.h"
#include "ui/main/MainPanel.h"

namespace
{
struct NoMasks : MainPanel::Owner
{
    void addRemoveMaskPanels (bool) override {}
};

// The main panel at 820 x 305 on a prepared processor, in Sync mode with the grain controls enabled and a
// modulation source on the Feedback knob, so the range overlay is part of the frame.
struct PanelFixture
{
    PanelFixture()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        auto& bridge = *processor.processorObj->valueTreeHandler;
        setPlain (bridge, "Var", 10.0f);
        setPlain (bridge, "FeedbackLFOamount", 40.0f);
        setPlain (bridge, "FeedbackLFOnum", 3.0f);
        panel = std::make_unique<MainPanel> (*processor.processorObj, bridge.apvts, line, owner);
        panel->setSize (820, MainPanelLayout::height);
    }

    ~PanelFixture()
    {
        panel.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    LookAndFeelCustom lookAndFeel;
    OrvanelAudioProcessor processor;
    InfoLine line;
    NoMasks owner;
    std::unique_ptr<MainPanel> panel;
};
} // namespace

// One whole frame of the panel and its children at scale 1, as after a resize or a mode change.
static void BM_PaintMainPanel (benchmark::State& state)
{
    PanelFixture f;
    juce::Image image (juce::Image::ARGB, 820, MainPanelLayout::height, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        f.panel->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (400, 150));
    }
}
BENCHMARK (BM_PaintMainPanel)->Unit (benchmark::kMicrosecond);

// The area of one modulated knob, which the window repaints every 16 ms: the panel's background, sections and
// connector lines under it, the grain rule, and the knob panel.
static void BM_PaintMainPanelKnobArea (benchmark::State& state)
{
    PanelFixture f;
    juce::Image image (juce::Image::ARGB, 820, MainPanelLayout::height, true);
    const auto area = f.panel->feedback->getBounds();
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        f.panel->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (area.getCentreX(), area.getCentreY()));
    }
}
BENCHMARK (BM_PaintMainPanelKnobArea)->Unit (benchmark::kMicrosecond);
