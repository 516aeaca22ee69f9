/*
 * Runs every registered benchmark while a JUCE GUI initialiser keeps JUCE started for the painting
 * code.
 */
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
// The initialiser is declared first, so JUCE stays up until after Shutdown returns.
int main(int argc, char** argv) { juce::ScopedJuceInitialiser_GUI gui; benchmark::Initialize(&argc, argv); benchmark::RunSpecifiedBenchmarks(); benchmark::Shutdown(); return 0; }
