#include <benchmark/benchmark.h>

#include "core/ParameterTable.h"
#include "modulation/LFOProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/LookAndFeelCustom.h"
#include "ui/controls/ParamPanel.h"

namespace
{
// A processor that only owns the plug-in's parameter tree.
class BenchProcessor : public juce::AudioProcessor
{
public:
    BenchProcessor() : apvts (*this, nullptr, "Orvanel", createParameterLayout()) {}

    const juce::String getName() const override { return "bench"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto* p = tree.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

// One frame of a 70 x 92 knob panel with a source assigned and running, hovered (so the range text is
// rebuilt too), painted into an image as the editor's window would at the given display scale.
static void BM_PaintKnobPanelModulated (benchmark::State& state)
{
    const float scale = (float) state.range (0);

    LookAndFeelCustom lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        BenchProcessor processor;
        LFOProcessor engine (&processor.apvts);
        engine.setModulatableIds (ParameterTable::modulatableParameterIds());
        InfoLine line;
        line.setSize (400, 30);

        setPlain (processor.apvts, "Feedback", 1.0f);
        setPlain (processor.apvts, "FeedbackLFOamount", 40.0f);
        setPlain (processor.apvts, "FeedbackLFOnum", 3.0f);
        engine.checkParametersWithActiveLfo();
        engine.lfos[2]->isOn = true;

        ParamPanel panel (processor.apvts, engine, "Feedback", true, line);
        panel.setSize (70, 92);
        panel.mouseOver = true;

        juce::Image image (juce::Image::ARGB, juce::roundToInt (70 * scale), juce::roundToInt (92 * scale), true);
        double phase = 0.0;
        for (auto _ : state)
        {
            phase += 0.01;
            engine.lfos[2]->outputValue = 0.5 + 0.5 * std::sin (phase);   // the dot moves each frame
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.fillAll (juce::Colours::black);
            panel.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (35, 47));
        }
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
BENCHMARK (BM_PaintKnobPanelModulated)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
