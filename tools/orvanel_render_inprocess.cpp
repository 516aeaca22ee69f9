// orvanel-render-inprocess: renders a WAV file offline through the plug-in's processor made in this process,
// with the render sequence orvanel-render runs on the plug-in files. Its output is the reference that the
// built VST3 and LV2 are compared with.

#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "host/RenderCommandLine.h"

#include <iostream>

namespace
{
using namespace orvanel::host;

const char* const tool = "orvanel-render-inprocess";

const juce::String usage = juce::String ("usage:\n"
                                         "  orvanel-render-inprocess --in IN.wav --out OUT.wav [options]\n"
                                         "\n"
                                         "options:\n")
                           + renderOptionsUsage;

// Sets a parameter through the processor's own parameter tree, as its editor and the wrappers do.
bool setInProcess (OrvanelAudioProcessor& processor, const juce::String& id, const juce::String& value,
                   bool normalised, juce::String& error)
{
    auto* parameter = processor.processorObj->valueTreeHandler->apvts.getParameter (id);
    if (parameter == nullptr)
    {
        error = "no parameter with the ID " + id;
        return false;
    }

    const auto v = normalised ? checkedNormalised (id, value, error) : rangedNormalisedValue (*parameter, value, error);
    if (! v)
        return false;

    setNormalised (*parameter, *v);
    reportSetting (id, parameter->getText (parameter->getValue(), 64).trim(), parameter->getValue());
    return true;
}

int run (const juce::StringArray& args)
{
    RenderOptions options;
    juce::String error;

    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
        if (readRenderOption (args, i, options, error) == OptionRead::notMine)
            error = "unknown argument \"" + args[i] + "\"";
    if (error.isNotEmpty() || ! haveRenderFiles (options, error))
    {
        std::cerr << usage;
        return fail (tool, error, 2);
    }

    juce::AudioBuffer<float> input;
    if (! readInput (options, input, error))
        return fail (tool, error);

    auto processor = std::make_unique<OrvanelAudioProcessor>();
    std::cout << "Loaded: " << processor->getName() << " (in process), " << processor->getParameters().size()
              << " parameters" << std::endl;

    const auto set = [&] (const juce::String& id, const juce::String& value, bool normalised, juce::String& e)
    { return setInProcess (*processor, id, value, normalised, e); };
    if (! applyAssignments (options, set, error))
        return fail (tool, error);

    return renderAndReport (tool, std::move (processor), input, options,
                            [] (juce::String&) { return std::make_unique<OrvanelAudioProcessor>(); });
}
} // namespace

int main (int argc, char* argv[])
{
    return runTool (argc, argv, usage, run);
}
