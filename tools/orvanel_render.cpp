// orvanel-render: renders a WAV file offline through a VST3 or LV2 plug-in, as a host would.

#include "host/PluginHost.h"

#include <iostream>

namespace
{
using namespace orvanel::host;

const char* const usage =
    "usage:\n"
    "  orvanel-render (--vst3 PATH | --lv2 URI) --in IN.wav --out OUT.wav [options]\n"
    "  orvanel-render (--vst3 PATH | --lv2 URI) --list-parameters\n"
    "  orvanel-render --make-demo OUT.wav [--rate HZ]\n"
    "\n"
    "options:\n"
    "  --set ID=VALUE        set a parameter in its plain units (dB, Hz, ms, a choice's index or text,\n"
    "                        0/1 or on/off for a switch); repeatable, applied in order\n"
    "  --set-norm ID=VALUE   set a parameter to a normalised value 0..1; repeatable\n"
    "  --block N             block size (default 512)\n"
    "  --tail-seconds S      silence processed after the input (default 2)\n"
    "  --bpm B               host tempo (default 120)\n"
    "  --settle-ms MS        time the plug-in gets after preparing, before the first block (default 400)\n"
    "  --pre-roll S          seconds of silence processed (and dropped) before the input (default 0.5)\n"
    "  --state-roundtrip     save the state after setting the parameters, restore it into a fresh\n"
    "                        instance and render with that one\n"
    "\n"
    "LV2 plug-ins are found under ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 (JUCE's LV2 host).\n";

struct Options
{
    PluginRef plugin;
    bool havePlugin = false;
    juce::File input, output, demo;
    double demoRate = 48000.0;
    juce::StringArray assignments;          // "ID=value" in plain units, or "\x01ID=value" normalised
    RenderSettings render;
    bool stateRoundTrip = false;
    bool listParameters = false;
};

int fail (const juce::String& message, int code = 1)
{
    std::cerr << "orvanel-render: " << message << std::endl;
    return code;
}

// Parses the command line; returns false with a message on anything unexpected.
bool parse (const juce::StringArray& args, Options& options, juce::String& error)
{
    options.render.tailSeconds = 2.0;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&] () -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        const auto needValue = [&] (std::optional<juce::String>& v)
        {
            v = next();
            if (! v)
                error = arg + " needs a value";
            return v.has_value();
        };
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        std::optional<juce::String> v;

        if (arg == "--vst3" || arg == "--lv2")
        {
            if (! needValue (v))
                return false;
            options.plugin = { arg == "--vst3" ? PluginKind::vst3 : PluginKind::lv2, *v };
            options.havePlugin = true;
        }
        else if (arg == "--in" || arg == "--out" || arg == "--make-demo")
        {
            if (! needValue (v))
                return false;
            (arg == "--in" ? options.input : arg == "--out" ? options.output : options.demo) = cwd.getChildFile (*v);
        }
        else if (arg == "--set" || arg == "--set-norm")
        {
            if (! needValue (v))
                return false;
            juce::String id, value;
            if (! splitAssignment (*v, id, value))
            {
                error = arg + " takes ID=VALUE, not \"" + *v + "\"";
                return false;
            }
            options.assignments.add ((arg == "--set-norm" ? "\x01" : "") + *v);
        }
        else if (arg == "--block" || arg == "--settle-ms")
        {
            if (! needValue (v))
                return false;
            const int n = v->getIntValue();
            if (! v->containsOnly ("0123456789") || n < (arg == "--block" ? 1 : 0) || n > 1 << 20)
            {
                error = arg + " takes a whole number, not \"" + *v + "\"";
                return false;
            }
            (arg == "--block" ? options.render.blockSize : options.render.settleMilliseconds) = n;
        }
        else if (arg == "--tail-seconds" || arg == "--pre-roll" || arg == "--bpm" || arg == "--rate")
        {
            if (! needValue (v))
                return false;
            const double x = v->getDoubleValue();
            const bool ok = v->containsOnly ("0123456789.")
                            && (arg == "--tail-seconds" || arg == "--pre-roll" ? x >= 0.0 && x <= 600.0
                                : arg == "--bpm"        ? x >= 1.0 && x <= 999.0
                                                        : x >= 8000.0 && x <= 384000.0);
            if (! ok)
            {
                error = arg + ": \"" + *v + "\" is out of range";
                return false;
            }
            (arg == "--tail-seconds" ? options.render.tailSeconds
             : arg == "--pre-roll"   ? options.render.preRollSeconds
             : arg == "--bpm"        ? options.render.bpm
                                     : options.demoRate) = x;
        }
        else if (arg == "--state-roundtrip")
            options.stateRoundTrip = true;
        else if (arg == "--list-parameters")
            options.listParameters = true;
        else
        {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }

    if (options.demo != juce::File())
        return true;
    if (! options.havePlugin)
        error = "give --vst3 PATH or --lv2 URI";
    else if (! options.listParameters && (options.input == juce::File() || options.output == juce::File()))
        error = "give --in and --out";
    return error.isEmpty();
}

bool applyAssignments (juce::AudioProcessor& plugin, const Options& options, juce::String& error)
{
    const bool isLv2 = options.plugin.kind == PluginKind::lv2;

    for (auto assignment : options.assignments)
    {
        const bool normalised = assignment.startsWithChar ('\x01');
        if (normalised)
            assignment = assignment.substring (1);

        juce::String id, value;
        splitAssignment (assignment, id, value);

        const bool ok = normalised ? setParameterNormalised (plugin, id, (float) value.getDoubleValue(), error)
                                   : setParameter (plugin, id, value, isLv2, error);
        if (! ok)
            return false;

        // JUCE 7.0.5's LV2 host mislabels enumerations: show their step index instead of a text.
        auto* parameter = findParameter (plugin, id);
        const float v = parameter->getValue();
        const bool lv2Steps = isLv2 && (parameter->isDiscrete() || parameter->isBoolean());
        const auto shown = lv2Steps ? "step " + juce::String (juce::roundToInt (v * (float) (parameter->getNumSteps() - 1)))
                                    : parameter->getText (v, 64).trim();
        std::cout << "Set " << id << " = " << shown << " (normalised " << juce::String (v, 6) << ")" << std::endl;
    }
    return true;
}

int run (const juce::StringArray& args)
{
    Options options;
    juce::String error;

    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return args.isEmpty() ? 2 : 0;
    }
    if (! parse (args, options, error))
    {
        std::cerr << usage;
        return fail (error, 2);
    }

    if (options.demo != juce::File())
    {
        const auto demo = makeDemoSound (options.demoRate);
        if (! writeWav (options.demo, demo, options.demoRate, error))
            return fail (error);
        std::cout << "Demo sound: " << options.demo.getFullPathName() << " (" << demo.getNumChannels()
                  << " ch, " << options.demoRate << " Hz, " << demo.getNumSamples() << " samples)" << std::endl;
        if (! options.havePlugin)
            return 0;
    }

    juce::AudioBuffer<float> input;
    double sampleRate = 48000.0;
    if (! options.listParameters && ! readAudioFile (options.input, input, sampleRate, error))
        return fail (error);
    options.render.sampleRate = sampleRate;

    PluginLoader loader;
    juce::PluginDescription description;
    auto plugin = loader.load (options.plugin, sampleRate, options.render.blockSize, description, error);
    if (plugin == nullptr)
        return fail (error);

    std::cout << "Loaded: " << describePlugin (description, *plugin) << std::endl;

    if (options.listParameters)
    {
        // A JUCE VST3 that takes MIDI adds 2048 "MIDI CC" parameters of its own; they are left out.
        int midiControllers = 0;
        std::cout << "name\thost ID\tvalue\tlabel\tnormalised" << std::endl;
        for (auto* parameter : plugin->getParameters())
        {
            const auto name = parameter->getName (64);
            if (name.startsWith ("MIDI CC "))
            {
                ++midiControllers;
                continue;
            }
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            std::cout << name << "\t" << (hosted != nullptr ? hosted->getParameterID() : "") << "\t"
                      << parameter->getText (parameter->getValue(), 64).trim() << "\t" << parameter->getLabel().trim()
                      << "\t" << juce::String (parameter->getValue(), 6) << std::endl;
        }
        if (midiControllers > 0)
            std::cout << "(and " << midiControllers << " MIDI CC parameters of the VST3 wrapper)" << std::endl;
        return 0;
    }

    if (! applyAssignments (*plugin, options, error))
        return fail (error);

    if (options.stateRoundTrip)
    {
        OfflinePlayHead playHead (options.render.bpm);
        chooseLayout (*plugin, input.getNumChannels());
        prepareAndSettle (*plugin, playHead, options.render);
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);

        auto fresh = moveStateToFreshInstance (loader, description, *plugin, options.render, error);
        if (fresh == nullptr)
            return fail (error);
        plugin = std::move (fresh);
        std::cout << "State moved into a fresh instance" << std::endl;
    }

    juce::String layout;
    const auto output = render (*plugin, input, options.render, &layout);
    plugin.reset();

    std::cout << "Rendered " << input.getNumSamples() << " + "
              << output.getNumSamples() - input.getNumSamples() << " tail samples at " << sampleRate
              << " Hz in blocks of " << options.render.blockSize << " (" << layout << ")" << std::endl;

    if (! writeWav (options.output, output, sampleRate, error))
        return fail (error);
    std::cout << "Wrote: " << options.output.getFullPathName() << std::endl;

    if (! allFinite (output))
        return fail ("the output holds values that are not finite", 3);

    const float peak = peakDbfs (output);
    std::cout << "Peak: " << (std::isfinite (peak) ? juce::String (peak, 2) + " dBFS" : juce::String ("silent"))
              << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The hosting classes need JUCE's message manager; no window is ever opened.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (args);
}
