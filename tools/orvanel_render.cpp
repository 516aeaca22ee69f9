// orvanel-render: renders a WAV file offline through a VST3 or LV2 plug-in, as a host would.

#include "host/PluginHost.h"
#include "host/RenderCommandLine.h"

#include <iostream>

namespace
{
using namespace orvanel::host;

// Passed to fail and renderAndReport with each error and report, so their output carries this
// tool's name.
const char* const tool = "orvanel-render";

// Printed to standard error before the exit code 2 for a bad command line, and also handed to
// runTool. The options section comes from renderOptionsUsage, so the render options shared with
// the in-process tool are described in one place.
const juce::String usage = juce::String (
    "usage:\n"
    "  orvanel-render (--vst3 PATH | --lv2 URI) --in IN.wav --out OUT.wav [options]\n"
    "  orvanel-render (--vst3 PATH | --lv2 URI) --list-parameters\n"
    "  orvanel-render --make-demo OUT.wav [--rate HZ]\n"
    "  orvanel-render --compare A.wav B.wav [--tolerance T]\n"
    "\n"
    "options:\n")
    + renderOptionsUsage
    + "\n"
      "--compare reads two audio files and prints their largest sample difference; it exits with 0 when\n"
      "they have the same rate, channels and length and no sample differs by more than T (default 0),\n"
      "with 4 otherwise.\n"
      "\n"
      "LV2 plug-ins are found under ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 (JUCE's LV2 host).\n";

// Filled by parse. run picks the mode in a fixed order: a non-empty compare list first, then a
// demo file, then the plug-in.
struct Options
{
    PluginRef plugin;
    // Set by either --vst3 or --lv2. A later one overwrites plugin, so only the last one given is
    // used.
    bool havePlugin = false;
    RenderOptions common;
    // A default-constructed File means no demo was asked for. Both parse and run test against
    // juce::File() to tell.
    juce::File demo;
    double demoRate = 48000.0;
    bool listParameters = false;
    // Each --compare appends two absolute paths. Only the first two are read by compareFiles.
    juce::StringArray compare;   // two files
    double tolerance = 0.0;
};

// Parses the command line; returns false with a message on anything unexpected.
bool parse (const juce::StringArray& args, Options& options, juce::String& error)
{
    // Each argument is first offered to readRenderOption, which takes the shared render options
    // itself and moves i past their values. Only arguments it reports as not its own are checked
    // here.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto read = readRenderOption (args, i, options.common, error);
        if (read == OptionRead::failed)
            return false;
        if (read == OptionRead::taken)
            continue;

        const auto& arg = args[i];
        const juce::StringArray ownOptions { "--vst3", "--lv2", "--make-demo", "--compare", "--rate", "--tolerance",
                                             "--list-parameters" };
        if (! ownOptions.contains (arg))
        {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
        // For example, "--compare a.wav" as the last two arguments gives i + 2 == args.size(), so
        // it fails with "needs two values".
        const auto valueCount = arg == "--compare" ? 2 : arg == "--list-parameters" ? 0 : 1;
        if (i + valueCount >= args.size())
        {
            error = arg + " needs " + (valueCount == 2 ? "two values" : "a value");
            return false;
        }
        // Relative file paths are resolved against the working directory. The --vst3 path and the
        // --lv2 URI are kept exactly as typed.
        const auto cwd = juce::File::getCurrentWorkingDirectory();

        if (arg == "--vst3" || arg == "--lv2")
        {
            options.plugin = { arg == "--vst3" ? PluginKind::vst3 : PluginKind::lv2, args[++i] };
            options.havePlugin = true;
        }
        else if (arg == "--make-demo")
            options.demo = cwd.getChildFile (args[++i]);
        else if (arg == "--compare")
        {
            options.compare.add (cwd.getChildFile (args[i + 1]).getFullPathName());
            options.compare.add (cwd.getChildFile (args[i + 2]).getFullPathName());
            i += 2;
        }
        else if (arg == "--rate" || arg == "--tolerance")
        {
            const auto v = args[++i];
            const auto x = parseNumber (v);
            // --rate must be plain digits and a point, so "1e5" fails on the e even if parseNumber
            // reads it; 44100 passes. --tolerance only needs to be non-negative.
            const bool ok = x.has_value()
                            && (arg == "--rate" ? v.containsOnly ("0123456789.") && *x >= 8000.0 && *x <= 384000.0
                                                : *x >= 0.0);
            if (! ok)
            {
                error = arg + ": \"" + v + "\" is out of range";
                return false;
            }
            (arg == "--rate" ? options.demoRate : options.tolerance) = *x;
        }
        else
            options.listParameters = true;
    }

    // Demo and compare modes need no plug-in, so parsing ends successfully here. A demo given
    // together with a plug-in still goes on to render in run.
    if (options.demo != juce::File() || ! options.compare.isEmpty())
        return true;
    // Success depends only on error staying empty, so the return value of haveRenderFiles is not
    // needed. Listing parameters needs no input or output files.
    if (! options.havePlugin)
        error = "give --vst3 PATH or --lv2 URI";
    else if (! options.listParameters)
        haveRenderFiles (options.common, error);
    return error.isEmpty();
}

// Sets one parameter of a loaded plug-in by host ID and reports the value it then holds.
// Normalised values are range-checked first; text values are converted by setParameter, which is
// told whether the plug-in is LV2.
bool setHosted (juce::AudioProcessor& plugin, bool isLv2, const juce::String& id, const juce::String& value,
                bool normalised, juce::String& error)
{
    bool ok = false;
    if (normalised)
    {
        const auto v = checkedNormalised (id, value, error);
        ok = v && setParameterNormalised (plugin, id, *v, error);
    }
    else
        ok = setParameter (plugin, id, value, isLv2, error);
    if (! ok)
        return false;

    // JUCE 7.0.5's LV2 host mislabels enumerations: show their step index instead of a text.
    auto* parameter = findParameter (plugin, id);
    // The value is read back after setting, so the report shows what the plug-in accepted rather
    // than what was asked for.
    const float v = parameter->getValue();
    // For example, an LV2 enumeration with 4 steps at 0.67 gives roundToInt(0.67 * 3) = 2,
    // reported as "step 2".
    const bool lv2Steps = isLv2 && (parameter->isDiscrete() || parameter->isBoolean());
    reportSetting (id,
                   lv2Steps ? "step " + juce::String (juce::roundToInt (v * (float) (parameter->getNumSteps() - 1)))
                            : parameter->getText (v, 64).trim(),
                   v);
    return true;
}

// --compare: the files match when they have the same shape and rate and no sample differs by more than
// the tolerance.
int compareFiles (const Options& options)
{
    // Both files are read before anything is printed, and the first failed read ends the
    // comparison.
    juce::AudioBuffer<float> audio[2];
    double rates[2] {};
    juce::String error;
    for (int k = 0; k < 2; ++k)
        if (! readAudioFile (juce::File (options.compare[k]), audio[k], rates[k], error))
            return fail (tool, error);

    for (int k = 0; k < 2; ++k)
        std::cout << (k == 0 ? "A: " : "B: ") << options.compare[k] << " (" << audio[k].getNumChannels() << " ch, "
                  << rates[k] << " Hz, " << audio[k].getNumSamples() << " samples, peak "
                  << juce::String (peakDbfs (audio[k]), 2) << " dBFS)" << std::endl;

    // The shape is checked first, so largestDifference is only called on buffers of equal size.
    if (rates[0] != rates[1] || audio[0].getNumChannels() != audio[1].getNumChannels()
        || audio[0].getNumSamples() != audio[1].getNumSamples())
    {
        std::cout << "Different: the rates, channel counts or lengths differ" << std::endl;
        // Exit code 4 covers both a shape mismatch and a difference over the tolerance. It is kept
        // apart from 2, which means a command-line error.
        return 4;
    }

    const auto difference = largestDifference (audio[0], audio[1]);
    std::cout << "Largest difference: " << juce::String (difference.largest, 9) << " (channel "
              << difference.channel << ", sample " << difference.sample << "), tolerance "
              << juce::String (options.tolerance, 9) << std::endl;
    // The test is inclusive, so with the default tolerance of 0 only identical samples match.
    const bool match = difference.largest <= options.tolerance;
    std::cout << (match ? "Match" : "Different") << std::endl;
    return match ? 0 : 4;
}

int run (const juce::StringArray& args)
{
    Options options;
    juce::String error;

    if (! parse (args, options, error))
    {
        std::cerr << usage;
        return fail (tool, error, 2);
    }

    // A comparison runs ahead of every other mode, even when a plug-in was also given.
    if (! options.compare.isEmpty())
        return compareFiles (options);

    if (options.demo != juce::File())
    {
        const auto demo = makeDemoSound (options.demoRate);
        if (! writeWav (options.demo, demo, options.demoRate, error))
            return fail (tool, error);
        std::cout << "Demo sound: " << options.demo.getFullPathName() << " (" << demo.getNumChannels()
                  << " ch, " << options.demoRate << " Hz, " << demo.getNumSamples() << " samples)" << std::endl;
        // With a plug-in also given, the tool goes on to render its --in file, which may be the
        // demo just written.
        if (! options.havePlugin)
            return 0;
    }

    auto& common = options.common;
    // Any rate taken from the options is overwritten, so the plug-in is always loaded and rendered
    // at 48000 Hz.
    common.render.sampleRate = 48000.0;
    juce::AudioBuffer<float> input;
    // Listing parameters skips reading the input file.
    if (! options.listParameters && ! readInput (common, input, error))
        return fail (tool, error);

    PluginLoader loader;
    juce::PluginDescription description;
    auto plugin = loader.load (options.plugin, common.render.sampleRate, common.render.blockSize, description, error);
    if (plugin == nullptr)
        return fail (tool, error);

    std::cout << "Loaded: " << describePlugin (description, *plugin) << std::endl;

    if (options.listParameters)
    {
        // A JUCE VST3 that takes MIDI adds "MIDI CC" parameters of its own, 16 channels x 130 controllers
        // (the 128 CCs, channel pressure and pitch bend) = 2080; they are left out.
        int midiControllers = 0;
        std::cout << "name\thost ID\tvalue\tlabel\tnormalised" << std::endl;
        for (auto* parameter : plugin->getParameters())
        {
            const auto name = parameter->getName (64);
            // These parameters are skipped by name prefix and only counted, for the closing note.
            if (name.startsWith ("MIDI CC "))
            {
                ++midiControllers;
                continue;
            }
            // Only hosted parameters carry a host ID. Any other parameter prints an empty ID
            // column.
            const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            std::cout << name << "\t" << (hosted != nullptr ? hosted->getParameterID() : "") << "\t"
                      << parameter->getText (parameter->getValue(), 64).trim() << "\t" << parameter->getLabel().trim()
                      << "\t" << juce::String (parameter->getValue(), 6) << std::endl;
        }
        if (midiControllers > 0)
            std::cout << "(and " << midiControllers << " MIDI CC parameters of the VST3 wrapper)" << std::endl;
        return 0;
    }

    const bool isLv2 = options.plugin.kind == PluginKind::lv2;
    // Adapts setHosted to the setter signature applyAssignments expects, which the in-process tool
    // also uses with its own setter.
    const auto set = [&] (const juce::String& id, const juce::String& value, bool normalised, juce::String& e)
    { return setHosted (*plugin, isLv2, id, value, normalised, e); };
    if (! applyAssignments (common, set, error))
        return fail (tool, error);

    // The factory lets renderAndReport create a new instance with the same description, rate and
    // block size. It captures loader by reference, so it relies on loader still existing while the
    // render runs.
    return renderAndReport (tool, std::move (plugin), input, common, [&] (juce::String& e)
                            { return loader.create (description, common.render.sampleRate, common.render.blockSize, e); });
}
} // namespace

int main (int argc, char* argv[])
{
    // Hands the usage text and run to runTool, which returns the exit code.
    return runTool (argc, argv, usage, run);
}
