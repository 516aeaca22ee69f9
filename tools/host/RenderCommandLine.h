#pragma once

// What orvanel-render and orvanel-render-inprocess share around the render sequence: the render options of
// their command lines, the parameter assignments, the state move, the written WAV and the printed report.
// Header-only, like RenderSequence.h, for the same reason (two copies of the JUCE modules).

#include "host/RenderSequence.h"

#include <iostream>

namespace orvanel::host
{
inline constexpr const char* renderOptionsUsage =
    "  --set ID=VALUE        set a parameter in its plain units (dB, Hz, ms, a choice's index or text,\n"
    "                        0/1 or on/off for a switch); repeatable, applied in order\n"
    "  --set-norm ID=VALUE   set a parameter to a normalised value 0..1; repeatable\n"
    "  --block N             block size (default 512)\n"
    "  --tail-seconds S      silence processed after the input (default 2)\n"
    "  --bpm B               host tempo (default 120)\n"
    "  --settle-ms MS        message-loop time after preparing, before the first block (default 0)\n"
    "  --pre-roll S          seconds of silence processed (and dropped) before the input (default 0.5)\n"
    "  --state-roundtrip     save the state after setting the parameters, restore it into a fresh\n"
    "                        instance and render with that one\n";

struct RenderOptions
{
    juce::File input, output;
    juce::StringArray assignments;   // "ID=value" in plain units, or "\x01ID=value" normalised, in order
    RenderSettings render;
    bool stateRoundTrip = false;

    RenderOptions() { render.tailSeconds = 2.0; }
};

enum class OptionRead
{
    notMine,   // not a render option: the tool's own parser looks at it
    taken,
    failed
};

// Reads args[i] (and its value, advancing i) if it is a render option.
inline OptionRead readRenderOption (const juce::StringArray& args, int& i, RenderOptions& options,
                                    juce::String& error)
{
    const auto arg = args[i];
    std::optional<juce::String> v;
    if (arg.startsWith ("--") && i + 1 < args.size())
        v = args[i + 1];
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    const bool known = arg == "--in" || arg == "--out" || arg == "--set" || arg == "--set-norm" || arg == "--block"
                       || arg == "--settle-ms" || arg == "--tail-seconds" || arg == "--pre-roll" || arg == "--bpm";
    if (arg == "--state-roundtrip")
    {
        options.stateRoundTrip = true;
        return OptionRead::taken;
    }
    if (! known)
        return OptionRead::notMine;
    if (! v)
    {
        error = arg + " needs a value";
        return OptionRead::failed;
    }
    ++i;

    if (arg == "--in" || arg == "--out")
    {
        (arg == "--in" ? options.input : options.output) = cwd.getChildFile (*v);
    }
    else if (arg == "--set" || arg == "--set-norm")
    {
        juce::String id, value;
        if (! splitAssignment (*v, id, value))
        {
            error = arg + " takes ID=VALUE, not \"" + *v + "\"";
            return OptionRead::failed;
        }
        options.assignments.add ((arg == "--set-norm" ? "\x01" : "") + *v);
    }
    else if (arg == "--block" || arg == "--settle-ms")
    {
        const int n = v->getIntValue();
        if (! v->containsOnly ("0123456789") || n < (arg == "--block" ? 1 : 0) || n > 1 << 20)
        {
            error = arg + " takes a whole number, not \"" + *v + "\"";
            return OptionRead::failed;
        }
        (arg == "--block" ? options.render.blockSize : options.render.settleMilliseconds) = n;
    }
    else
    {
        const double x = v->getDoubleValue();
        const bool ok = v->containsOnly ("0123456789.")
                        && (arg == "--bpm" ? x >= 1.0 && x <= 999.0 : x >= 0.0 && x <= 600.0);
        if (! ok)
        {
            error = arg + ": \"" + *v + "\" is out of range";
            return OptionRead::failed;
        }
        (arg == "--tail-seconds" ? options.render.tailSeconds
         : arg == "--pre-roll"   ? options.render.preRollSeconds
                                 : options.render.bpm) = x;
    }
    return OptionRead::taken;
}

inline bool haveRenderFiles (const RenderOptions& options, juce::String& error)
{
    if (options.input == juce::File() || options.output == juce::File())
        error = "give --in and --out";
    return error.isEmpty();
}

inline int fail (const char* tool, const juce::String& message, int code = 1)
{
    std::cerr << tool << ": " << message << std::endl;
    return code;
}

// Reads --in; the render runs at its sample rate.
inline bool readInput (RenderOptions& options, juce::AudioBuffer<float>& input, juce::String& error)
{
    double sampleRate = 48000.0;
    if (! readAudioFile (options.input, input, sampleRate, error))
        return false;
    options.render.sampleRate = sampleRate;
    return true;
}

// A value given with --set-norm: a number in 0 .. 1.
inline std::optional<float> checkedNormalised (const juce::String& id, const juce::String& text, juce::String& error)
{
    const auto number = parseNumber (text);
    if (! number || *number < 0.0 || *number > 1.0)
    {
        error = id + ": a normalised value lies in 0 .. 1";
        return std::nullopt;
    }
    return (float) *number;
}

// Applies the assignments in order with set (id, value text, is normalised, error) -> bool, then prints
// what each parameter shows.
template <typename Set>
bool applyAssignments (const RenderOptions& options, Set&& set, juce::String& error)
{
    for (auto assignment : options.assignments)
    {
        const bool normalised = assignment.startsWithChar ('\x01');
        if (normalised)
            assignment = assignment.substring (1);

        juce::String id, value;
        splitAssignment (assignment, id, value);
        if (! set (id, value, normalised, error))
            return false;
    }
    return true;
}

// main() of both tools: no arguments print the usage (exit 2), --help prints it (exit 0); otherwise
// run (arguments) runs with JUCE's message manager alive. No window is ever opened.
template <typename Run>
int runTool (int argc, char* argv[], const juce::String& usage, Run&& run)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return args.isEmpty() ? 2 : 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    return run (args);
}

inline void reportSetting (const juce::String& id, const juce::String& shown, float normalised)
{
    std::cout << "Set " << id << " = " << shown << " (normalised " << juce::String (normalised, 6) << ")"
              << std::endl;
}

// With --state-roundtrip, moves the processor's state into makeFresh (error)'s instance and renders with
// that one; renders the input, writes --out and prints the report. Returns the exit code: 0, 1 for a
// failure, 3 for an output that is not finite.
template <typename Processor, typename MakeFresh>
int renderAndReport (const char* tool, std::unique_ptr<Processor> processor, const juce::AudioBuffer<float>& input,
                     const RenderOptions& options, MakeFresh&& makeFresh)
{
    juce::String error;

    if (options.stateRoundTrip)
    {
        settleBeforeSaving (*processor, input.getNumChannels(), options.render);
        auto fresh = moveStateToFresh (*processor, [&] { return makeFresh (error); }, error);
        if (fresh == nullptr)
            return fail (tool, error);
        processor = std::move (fresh);
        std::cout << "State moved into a fresh instance" << std::endl;
    }

    juce::String layout;
    const auto output = render (*processor, input, options.render, &layout);
    processor.reset();

    const auto sampleRate = options.render.sampleRate;
    std::cout << "Rendered " << input.getNumSamples() << " + " << output.getNumSamples() - input.getNumSamples()
              << " tail samples at " << sampleRate << " Hz in blocks of " << options.render.blockSize << " ("
              << layout << ")" << std::endl;

    if (! writeWav (options.output, output, sampleRate, error))
        return fail (tool, error);
    std::cout << "Wrote: " << options.output.getFullPathName() << std::endl;

    if (! allFinite (output))
        return fail (tool, "the output holds values that are not finite", 3);

    const float peak = peakDbfs (output);
    std::cout << "Peak: " << (std::isfinite (peak) ? juce::String (peak, 2) + " dBFS" : juce::String ("silent"))
              << std::endl;
    return 0;
}
} // namespace orvanel::host
