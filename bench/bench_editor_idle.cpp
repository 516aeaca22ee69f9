// The plug-in's editor shown in a window on the display, nothing playing: what the whole process (every
// thread: the message loop, the timers, the window system's client) spends on it over 20 s of a real message
// loop, with no source switched on and with three sources on and each assigned to two knobs. Nothing moves
// in either case, so the two should cost the same. Needs a display (scripts/with-display.sh gives one).
#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace juce
{
// One message, waiting for it when none is there (JUCE's Linux message loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double measuredSeconds = 20.0, settleSeconds = 3.0;

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Runs the message loop as the host's would, blocking until something is due.
void runMessageLoop (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

void switchSourcesOnAndAssign (ValueTreeHandler& bridge, int sources)
{
    const char* knobs[] = { "Feedback", "DryWet", "Color", "Release", "GainFreq", "LowPassFreq" };
    for (int n = 1; n <= sources; ++n)
    {
        setPlain (bridge, "isOn_lfo-" + juce::String (n), 1.0f);
        for (int k = 0; k < 2; ++k)
            setPlain (bridge, juce::String (knobs[(n - 1) * 2 + k]) + "LFOnum", (float) n);
    }
}

void BM_ShownEditorIdle (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }

    OrvanelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    switchSourcesOnAndAssign (*processor.processorObj->valueTreeHandler, (int) state.range (0));

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasDropShadow);
    editor->setVisible (true);
    runMessageLoop (settleSeconds);   // the window is mapped and painted once

    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const double cpu0 = processCpuSeconds(), wall0 = juce::Time::getMillisecondCounterHiRes();
        runMessageLoop (measuredSeconds);
        const double elapsed = (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
        cpu += processCpuSeconds() - cpu0;
        wall += elapsed;
        state.SetIterationTime (elapsed);
    }
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;

    editor->removeFromDesktop();
    editor.reset();
}
BENCHMARK (BM_ShownEditorIdle)->ArgName ("sources")->Arg (0)->Arg (3)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
} // namespace
