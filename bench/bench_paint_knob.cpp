#include <benchmark/benchmark.h>

#include <cmath>

#include "core/ParameterTable.h"
#include "modulation/LFOProcessor.h"
#include "BenchSupport.h"
#include "support/ParameterTestProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/LookAndFeelCustom.h"
#include "ui/controls/ParamPanel.h"

// One frame of a 70 x 92 knob panel with a source assigned and running, hovered (so the range text is
// rebuilt too), painted into an image as the editor's window would at the given display scale.
static void BM_PaintKnobPanelModulated (benchmark::State& state)
{
    const float scale = (float) state.range (0);

    LookAndFeelCustom lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        ParameterTestProcessor processor;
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
