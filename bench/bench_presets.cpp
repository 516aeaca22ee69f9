#include <benchmark/benchmark.h>

#include "core/ParameterTable.h"
#include "presets/PresetComponentSimple.h"
#include "support/TestProcessorBase.h"

namespace
{
struct TreeHolder : TestProcessorBase
{
    TreeHolder() : apvts (*this, nullptr, "Orvanel", createParameterLayout()) {}
    juce::AudioProcessorValueTreeState apvts;
};

// A preset root holding 5000 presets, all in "User" or spread over 50 folders of 100, the current preset
// the last of them; removed at the end.
struct LargePresetFolder
{
    explicit LargePresetFolder (int numFolders)
    {
        const auto preset = holder.apvts.copyState().createXml()->toString();
        for (int i = 0; i < 5000; ++i)
        {
            const auto folder = numFolders == 1 ? root.getChildFile ("User")
                                                : root.getChildFile ("Bank " + juce::String (i % numFolders));
            folder.createDirectory();
            last = folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + ".brv");
            last.replaceWithText (preset);
        }
    }
    ~LargePresetFolder() { base.deleteRecursively(); }

    TreeHolder holder;
    juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvanel-bench-presets-" + juce::Uuid().toDashedString());
    juce::File root = base.getChildFile ("Orvanel"), last;
};

// What a click on the name button costs before the menu shows: listing the tree and building the menu.
void BM_PresetMenuOf5000Presets (benchmark::State& state)
{
    LargePresetFolder presets ((int) state.range (0));
    PresetService service (presets.holder.apvts, presets.root);
    service.initLoadPreset (presets.last);
    PresetComponentSimple bar (service, nullptr);
    bar.setSize (348, 50);

    for (auto _ : state)
        bar.loadPresetList();
}
BENCHMARK (BM_PresetMenuOf5000Presets)->Arg (1)->Arg (50)->ArgName ("folders")->Unit (benchmark::kMillisecond);

// What the next button costs before the preset file is read: every preset under the root, in order.
void BM_BrowsingListOf5000Presets (benchmark::State& state)
{
    LargePresetFolder presets (50);
    PresetService service (presets.holder.apvts, presets.root);
    for (auto _ : state)
        benchmark::DoNotOptimize (service.findAllPresets());
}
BENCHMARK (BM_BrowsingListOf5000Presets)->Unit (benchmark::kMillisecond);
} // namespace
