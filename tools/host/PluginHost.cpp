/*
 * Loads a VST3 or LV2 plug-in through JUCE's format manager, finds and sets its parameters from
 * IDs and text, and drives it as a host would. PluginLoader::load first resolves a reference to a
 * PluginDescription with describe, and create then instantiates it. findParameter matches an ID
 * against JUCE IDs, VST3 hashes and LV2 URIs, and then against display names. normalisedValueFor
 * turns requested text into a 0..1 value, which setParameter applies. Vst3ComponentState reads and
 * writes a VST3 component's raw state through BlockStream, AudioThread calls processBlock at a
 * block's real-time pace on its own thread, and makeDemoSound builds a test input.
 */
#include "host/PluginHost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

// Only the two SDK headers are compiled with these warnings silenced, and the rest of the file
// keeps them.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace orvanel::host
{
namespace
{
// The number a display text starts with ("-6.00 dB" -> -6.00) and how many decimals it shows.
std::optional<std::pair<double, int>> leadingNumber (const juce::String& display)
{
    const auto trimmed = display.trim();
    // Keeps the leading run of signs, digits and dots, so "-6.00 dB" gives "-6.00" and "+3.5%"
    // gives "+3.5".
    const auto numberPart = trimmed.initialSectionContainingOnly ("+-0123456789.");
    // A bare sign or dot such as "-" or "." has no digit and so is no number.
    if (numberPart.isEmpty() || ! numberPart.containsAnyOf ("0123456789"))
        return std::nullopt;

    // The run can still be malformed (for example "1-2"), and whatever parseNumber does not accept
    // gives no number.
    const auto value = parseNumber (numberPart);
    if (! value)
        return std::nullopt;

    const int dot = numberPart.indexOfChar ('.');
    // Decimals count the characters after the first dot, so "-6.00" gives 2 and "12" gives 0.
    const int decimals = dot < 0 ? 0 : numberPart.length() - dot - 1;
    return std::make_pair (*value, decimals);
}

// Does the parameter's display text show the requested value? Numbers compare to the decimals shown.
bool displayShows (const juce::String& display, const juce::String& requested)
{
    // Matching text, ignoring case and surrounding spaces, wins before any numeric reading, so
    // labels such as "Off" match.
    if (display.trim().equalsIgnoreCase (requested.trim()))
        return true;

    const auto wanted = parseNumber (requested);
    const auto shown = leadingNumber (display);
    if (! wanted || ! shown)
        return false;

    // Half a unit of the last shown decimal, plus a small relative slack for large values: "-6.00
    // dB" shows 2 decimals, so the tolerance is 0.005 + 0.000006, and a requested -6.004 matches
    // while -6.01 does not.
    const double tolerance = 0.5 * std::pow (10.0, -shown->second) + 1.0e-6 * std::abs (*wanted);
    return std::abs (shown->first - *wanted) <= tolerance;
}

bool isTrueWord (const juce::String& t)
{
    return t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("true") || t.equalsIgnoreCase ("yes");
}

bool isFalseWord (const juce::String& t)
{
    return t.equalsIgnoreCase ("off") || t.equalsIgnoreCase ("false") || t.equalsIgnoreCase ("no");
}

// The IDs under which a JUCE VST3 reports a parameter: the ID's hash with the top bit cleared (the
// default, JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS) or the whole hash.
juce::StringArray vst3IdsFor (const juce::String& id)
{
    // hashCode's signed result is taken as 32 unsigned bits before masking, so a hash of
    // 0x80000005 gives the candidates "5" and "2147483653".
    const auto hash = (juce::uint32) id.hashCode();
    return { juce::String (hash & 0x7fffffffu), juce::String (hash) };
}

bool lv2IdMatches (const juce::String& hostedId, const juce::String& id)
{
    // "des:<plug-in URI>:<ID>" for a JUCE LV2 (the ID URL-escaped).
    const auto escaped = juce::URL::addEscapeChars (id, true);
    // The raw and the URL-escaped ID are each tried after each of three separators, so ":gain",
    // "#gain" and "/gain" endings all match the ID gain, while "...:again" does not.
    for (const auto& candidate : { id, escaped })
        for (const auto* separator : { ":", "#", "/" })
            if (hostedId.endsWith (separator + candidate))
                return true;
    return false;
}

float clamp01 (float v)
{
    // Keeps what a text conversion returns inside the normalised range, so 1.2 becomes 1.
    return juce::jlimit (0.0f, 1.0f, v);
}

// A stream over a memory block for one state call. It lives on the caller's stack: the plug-in may take
// references during the call but must not keep the stream beyond it, so the count never deletes.
class BlockStream final : public Steinberg::IBStream
{
public:
    // An empty stream, for the plug-in to write into with getState.
    BlockStream() = default;
    // A stream holding saved state, which setState reads from position 0.
    BlockStream (const void* data, size_t size) : block (data, size) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (iidEqual (wanted, Steinberg::IBStream::iid) || iidEqual (wanted, Steinberg::FUnknown::iid))
        {
            // Handing out the interface counts as a reference, and the count starts at 1 for the
            // stack owner.
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // Reads clamp to what is left: with 10 bytes stored and position 8, a request for 5 copies
        // 2 and reports 2, and a negative request copies nothing.
        const auto available = (Steinberg::int64) block.getSize() - position;
        const auto count = (Steinberg::int32) juce::jlimit ((Steinberg::int64) 0, available, (Steinberg::int64) juce::jmax (0, numBytes));
        if (count > 0)
            std::memcpy (buffer, static_cast<const char*> (block.getData()) + position, (size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        // A negative size, or a non-empty write from a null buffer, is refused before anything
        // changes.
        if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
            return Steinberg::kInvalidArgument;
        const auto end = (size_t) position + (size_t) numBytes;
        // A write past the end grows the block to the write's end, so 4 bytes at position 10 of a
        // 6-byte block make it 14 bytes.
        if (end > block.getSize())
            block.setSize (end);
        if (numBytes > 0)
            std::memcpy (static_cast<char*> (block.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 offset, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // Any other mode gives base -1 and is refused, as is a target before the start, while
        // seeking past the end is allowed.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position
                          : mode == kIBSeekEnd ? (Steinberg::int64) block.getSize() : -1;
        if (base < 0 || base + offset < 0)
            return Steinberg::kInvalidArgument;
        position = base + offset;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* result) override
    {
        if (result == nullptr)
            return Steinberg::kInvalidArgument;
        *result = position;
        return Steinberg::kResultOk;
    }

    // Public so that save can take what getState wrote.
    juce::MemoryBlock block;

private:
    Steinberg::int64 position = 0;
    int references = 1;
};
} // namespace

//==============================================================================
PluginLoader::PluginLoader()
{
    // Only VST3 and LV2 are registered, so describe finds no other format.
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
}

PluginLoader::~PluginLoader() = default;

bool PluginLoader::describe (const PluginRef& ref, juce::PluginDescription& result, juce::String& error)
{
    // Any kind other than vst3 is treated as LV2.
    const auto wantedFormat = ref.kind == PluginKind::vst3 ? juce::String ("VST3") : juce::String ("LV2");
    juce::AudioPluginFormat* format = nullptr;
    for (auto* f : formats.getFormats())
        if (f->getName() == wantedFormat)
            format = f;

    if (format == nullptr)
    {
        error = wantedFormat + " hosting is not available";
        return false;
    }

    // An LV2 reference is a URI and is passed on unchanged; only a VST3 path is normalised and
    // resolved.
    auto identifier = ref.pathOrUri;
    if (ref.kind == PluginKind::vst3)
    {
        // "a/../b" and a trailing "/" are common in paths typed or made by scripts; JUCE keeps them.
        const auto normal = std::filesystem::path (ref.pathOrUri.toStdString()).lexically_normal().string();
        // An absolute path stays as it is and a relative one is taken from the working directory,
        // so "build/../Foo.vst3" run from /work becomes /work/Foo.vst3.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (normal));
        if (! file.exists())
        {
            error = "no such VST3: " + file.getFullPathName();
            return false;
        }
        identifier = file.getFullPathName();
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        error = ref.kind == PluginKind::vst3
                    ? "no VST3 plug-in could be loaded from " + identifier
                    : "no LV2 plug-in with the URI " + identifier
                          + " (JUCE's LV2 host looks in ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2)";
        return false;
    }

    // When several types are found, only the first is used.
    result = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::create (const juce::PluginDescription& description,
                                                                 double sampleRate, int blockSize,
                                                                 juce::String& error)
{
    // A null result with no message still gets one, so a caller always has something to report.
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const PluginRef& ref, double sampleRate,
                                                               int blockSize,
                                                               juce::PluginDescription& description,
                                                               juce::String& error)
{
    // description is filled by describe before create uses it, and it stays filled for the caller
    // even when instantiation fails.
    if (! describe (ref, description, error))
        return nullptr;
    return create (description, sampleRate, blockSize, error);
}

//==============================================================================
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    const auto vst3Ids = vst3IdsFor (id);

    for (auto* parameter : processor.getParameters())
    {
        // A parameter that exposes a JUCE ID (an in-process one) matches on that ID exactly.
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return parameter;

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto hostedId = hosted->getParameterID();
            // A hosted parameter matches on its reported ID as given, on either VST3 hash, or as
            // an LV2 URI ending in the ID.
            if (hostedId == id || vst3Ids.contains (hostedId) || lv2IdMatches (hostedId, id))
                return parameter;
        }
    }

    // Names are tried only once no parameter matched by ID, so an ID always beats a name that is
    // the same text.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == id)
            return parameter;

    // Null when neither pass matched, and setParameter turns that into its error.
    return nullptr;
}

std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text,
                                         bool isLv2, juce::String& error)
{
    const auto wanted = text.trim();
    const auto number = parseNumber (wanted);
    const auto name = parameter.getName (1024);

    // In-process: the parameter's own range is the exact conversion.
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return rangedNormalisedValue (*ranged, wanted, error);

    // A boolean counts as discrete even when isDiscrete says otherwise.
    const bool discrete = parameter.isDiscrete() || parameter.isBoolean();
    const int steps = parameter.getNumSteps();

    // The parameter's own text conversion, trusted when its result reads back as the requested value.
    // (Skipped for LV2 enumerations: JUCE 7.0.5's LV2 host maps their labels to the wrong values.)
    if (! (isLv2 && discrete))
    {
        const auto v = parameter.getValueForText (wanted);
        // The clamped value is turned back into text and must show the request, so a value the
        // parameter produced for text it did not understand is rejected unless its display
        // matches.
        if (std::isfinite (v) && displayShows (parameter.getText (clamp01 (v), 1024), wanted))
            return clamp01 (v);
    }

    if (discrete && steps >= 2)
    {
        // Steps are spread evenly over 0..1: with 5 steps, step k is k/4, so step 2 is 0.5.
        const auto stepValue = [steps] (int k) { return (float) k / (float) (steps - 1); };
        // If the first step's text begins with a number, plain numbers are not read as indices, so
        // "2" on a choice labelled 1..8 is not taken as index 2.
        const bool stepsAreNumbers = ! isLv2 && leadingNumber (parameter.getText (0.0f, 1024)).has_value();

        // Each step's label is compared with the request, ignoring case.
        if (! isLv2)
            for (int k = 0; k < steps; ++k)
                if (parameter.getText (stepValue (k), 1024).trim().equalsIgnoreCase (wanted))
                    return stepValue (k);

        // Only boolean parameters take the words on, true, yes and off, false, no.
        if (parameter.isBoolean() && isTrueWord (wanted))
            return 1.0f;
        if (parameter.isBoolean() && isFalseWord (wanted))
            return 0.0f;

        // A choice's or a switch's plain value is its step index.
        if (number && ! stepsAreNumbers && *number == std::floor (*number))
        {
            // On a 4-step choice "2" gives 2/3, while "4" is out of range and the error names 0 ..
            // 3.
            const auto k = (int) *number;
            if (k >= 0 && k < steps)
                return stepValue (k);
            error = name + ": " + wanted + " is not a step index 0 .. " + juce::String (steps - 1);
            return std::nullopt;
        }
    }

    // An LV2 enumeration can only be set by index, so its message asks for one; other parameters
    // show their text at both ends of the range.
    if (isLv2 && discrete)
        error = name + ": give the step index 0 .. " + juce::String (steps - 1) + ", not \"" + wanted + "\"";
    else
        error = name + ": cannot set \"" + wanted + "\" (the parameter shows " + parameter.getText (0.0f, 64).trim()
                + " .. " + parameter.getText (1.0f, 64).trim() + ")";
    return std::nullopt;
}

bool setParameter (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText,
                   bool isLv2, juce::String& error)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
    {
        error = "no parameter with the ID " + id;
        return false;
    }

    const auto normalised = normalisedValueFor (*parameter, valueText, isLv2, error);
    if (! normalised)
        return false;

    // Reached only with a value that normalisedValueFor accepted.
    setNormalised (*parameter, *normalised);
    return true;
}

bool setParameterNormalised (juce::AudioProcessor& processor, const juce::String& id, float normalised,
                             juce::String& error)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
    {
        error = "no parameter with the ID " + id;
        return false;
    }
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too, while 0.0 and 1.0 themselves pass.
    if (! (normalised >= 0.0f && normalised <= 1.0f))
    {
        error = id + ": a normalised value lies in 0 .. 1";
        return false;
    }

    setNormalised (*parameter, normalised);
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> moveStateToFreshInstance (PluginLoader& loader,
                                                                     const juce::PluginDescription& description,
                                                                     juce::AudioPluginInstance& from,
                                                                     const RenderSettings& settings,
                                                                     juce::String& error)
{
    // The new instance is made with the same description and with the render settings' rate and
    // block size, and any creation error goes into the same error string.
    return moveStateToFresh (
        from, [&] { return loader.create (description, settings.sampleRate, settings.blockSize, error); }, error);
}

//==============================================================================
Vst3ComponentState::Vst3ComponentState (juce::AudioPluginInstance& instance)
{
    // The hosted VST3's IComponent is reached only through the extensions visitor; when it is not
    // called, component stays null and save and restore both return false.
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    };
    Visitor visitor;
    instance.getExtensions (visitor);
    component = visitor.found;
}

bool Vst3ComponentState::save (juce::MemoryBlock& destData) const
{
    if (component == nullptr)
        return false;
    // The plug-in writes its component state into the stream's growing block.
    BlockStream stream;
    if (component->getState (&stream) != Steinberg::kResultOk)
        return false;
    // The raw bytes are wrapped as base64 text in a VST3PluginState element with an IComponent
    // child, and then put in JUCE's binary XML form; restore expects exactly this shape.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (stream.block.toBase64Encoding());
    destData.reset();
    juce::AudioProcessor::copyXmlToBinary (state, destData);
    return true;
}

bool Vst3ComponentState::restore (const void* data, int sizeInBytes) const
{
    if (component == nullptr)
        return false;
    const auto state = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    // A missing or differently tagged root, a missing IComponent child or bad base64 all give
    // false without calling setState.
    auto* componentState = state != nullptr && state->hasTagName ("VST3PluginState") ? state->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock block;
    if (componentState == nullptr || ! block.fromBase64Encoding (componentState->getAllSubText()))
        return false;
    BlockStream stream (block.getData(), block.getSize());
    return component->setState (&stream) == Steinberg::kResultOk;
}

//==============================================================================
AudioThread::AudioThread (juce::AudioProcessor& p, int blockSize, std::function<void (bool)> around)
    : processor (p),
      buffer (juce::jmax (1, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize),
      aroundBlock (std::move (around)),
      blockDuration (std::chrono::nanoseconds ((std::int64_t) std::llround (1.0e9 * blockSize / p.getSampleRate())))
{
    // The block duration computed above divides by this rate: 512 samples at 48000 Hz give
    // 10666667 ns, about 10.67 ms.
    jassert (p.getSampleRate() > 0.0);
    // Room for what a plug-in sends back with a block, made here rather than on the audio thread.
    midi.ensureSize (2048);
    // Started last, once every member that run uses is set up, because run begins at once on the
    // new thread.
    thread = std::thread ([this] { run(); });
}

AudioThread::~AudioThread()
{
    // The loop checks stop once per block, so join can wait up to one processBlock call plus one
    // block's sleep.
    stop = true;
    thread.join();
}

void AudioThread::run()
{
    using Clock = std::chrono::steady_clock;
    auto due = Clock::now();
    while (! stop)
    {
        // The input is silence and the MIDI is empty for each block, so the output comes only from
        // the plug-in's own state.
        buffer.clear();
        midi.clear();
        // aroundBlock is told true just before each block and false just after it.
        if (aroundBlock)
            aroundBlock (true);
        processor.processBlock (buffer, midi);
        if (aroundBlock)
            aroundBlock (false);
        ++processed;

        // A sound card's pace; a thread that fell behind (a loaded machine) goes on from now instead of
        // catching up in a burst.
        due += blockDuration;
        const auto now = Clock::now();
        // If due has fallen more than one block behind, it restarts at now: with 10 ms blocks and
        // due 25 ms late, the next block runs at once and the ones after it at 10 ms steps from
        // there. A lag under one block is made up by not sleeping.
        if (due < now - blockDuration)
            due = now;
        std::this_thread::sleep_until (due);
    }
}

//==============================================================================
juce::AudioBuffer<float> makeDemoSound (double sampleRate)
{
    // Two seconds of stereo, so 96000 samples at 48000 Hz.
    const int length = (int) std::lround (2.0 * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    // A3, C#4, E4: a plucked string is roughly harmonics at 1/h that die away faster the higher they are.
    const double notes[] = { 220.0, 277.18, 329.63 };
    const double attackSeconds = 0.002;
    // The notes fade out instead of stopping dead: a cut would click, in the input and in every echo.
    const double releaseSeconds = 0.03;

    for (int n = 0; n < 3; ++n)
    {
        // Notes start 0.5 s apart and last 0.45 s; the third starts at 1.0 s and ends at 1.45 s,
        // which leaves the rest of the two seconds silent.
        const int onset = (int) std::lround (0.5 * n * sampleRate);
        const int noteLength = (int) std::lround (0.45 * sampleRate);
        const double releaseLength = releaseSeconds * sampleRate;

        for (int ch = 0; ch < 2; ++ch)
        {
            // The right channel is tuned 0.3 percent higher, so 220 Hz becomes 220.66 Hz.
            const double f0 = notes[n] * (ch == 0 ? 1.0 : 1.003);
            auto* out = buffer.getWritePointer (ch);

            for (int i = 0; i < noteLength && onset + i < length; ++i)
            {
                const double t = i / sampleRate;
                // A linear attack over 2 ms, so the gain is 0.5 at 1 ms.
                const double attack = juce::jmin (1.0, t / attackSeconds);
                const double left = (noteLength - i) / releaseLength;   // 0 where the note ends
                // A raised-cosine fade over the last 30 ms: at 48000 Hz releaseLength is 1440
                // samples, and 720 samples before the end left is 0.5, giving 0.5 - 0.5 cos(pi/2)
                // = 0.5.
                const double release = left >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * left);
                double v = 0.0;
                // Harmonic h has amplitude 1/h and decays at rate 4 + 2h per second, so in one
                // second the fundamental falls by e^-6 and the sixth harmonic by e^-16.
                for (int h = 1; h <= 6; ++h)
                    v += std::sin (juce::MathConstants<double>::twoPi * f0 * h * t) / h
                         * std::exp (-t * (4.0 + 2.0 * h));
                out[onset + i] += (float) (attack * release * v);
            }
        }
    }

    // The peak over both channels is scaled to 0.5, half of full scale, whatever the rate; the
    // check keeps a zero peak from being divided by.
    const float peak = buffer.getMagnitude (0, length);
    if (peak > 0.0f)
        buffer.applyGain (0.5f / peak);
    return buffer;
}

juce::String describePlugin (const juce::PluginDescription& description, const juce::AudioProcessor& instance)
{
    // The version and its leading space appear only when the description has one, as in "Name 1.2
    // by Maker (VST3, /path), 5 parameters".
    const auto version = description.version.isNotEmpty() ? " " + description.version : juce::String();
    return description.name + version + " by " + description.manufacturerName + " ("
           + description.pluginFormatName + ", " + description.fileOrIdentifier + "), "
           + juce::String (instance.getParameters().size()) + " parameters";
}
} // namespace orvanel::host
