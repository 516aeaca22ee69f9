#include "host/PluginHost.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace orvanel::host
{
namespace
{
// Reads the whole text as one number ("-6", "0.5", "1e-3"); nothing for "6 dB" or "Pitch".
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// The number a display text starts with ("-6.00 dB" -> -6.00) and how many decimals it shows.
std::optional<std::pair<double, int>> leadingNumber (const juce::String& display)
{
    const auto trimmed = display.trim();
    const auto numberPart = trimmed.initialSectionContainingOnly ("+-0123456789.");
    if (numberPart.isEmpty() || ! numberPart.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = parseNumber (numberPart);
    if (! value)
        return std::nullopt;

    const int dot = numberPart.indexOfChar ('.');
    const int decimals = dot < 0 ? 0 : numberPart.length() - dot - 1;
    return std::make_pair (*value, decimals);
}

// Does the parameter's display text show the requested value? Numbers compare to the decimals shown.
bool displayShows (const juce::String& display, const juce::String& requested)
{
    if (display.trim().equalsIgnoreCase (requested.trim()))
        return true;

    const auto wanted = parseNumber (requested);
    const auto shown = leadingNumber (display);
    if (! wanted || ! shown)
        return false;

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
    const auto hash = (juce::uint32) id.hashCode();
    return { juce::String (hash & 0x7fffffffu), juce::String (hash) };
}

bool lv2IdMatches (const juce::String& hostedId, const juce::String& id)
{
    // "des:<plug-in URI>:<ID>" for a JUCE LV2 (the ID URL-escaped).
    const auto escaped = juce::URL::addEscapeChars (id, true);
    for (const auto& candidate : { id, escaped })
        for (const auto* separator : { ":", "#", "/" })
            if (hostedId.endsWith (separator + candidate))
                return true;
    return false;
}

float clamp01 (float v)
{
    return juce::jlimit (0.0f, 1.0f, v);
}
} // namespace

//==============================================================================
PluginLoader::PluginLoader()
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
}

PluginLoader::~PluginLoader() = default;

bool PluginLoader::describe (const PluginRef& ref, juce::PluginDescription& result, juce::String& error)
{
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

    auto identifier = ref.pathOrUri;
    if (ref.kind == PluginKind::vst3)
    {
        // "a/../b" and a trailing "/" are common in paths typed or made by scripts; JUCE keeps them.
        const auto normal = std::filesystem::path (ref.pathOrUri.toStdString()).lexically_normal().string();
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

    result = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::create (const juce::PluginDescription& description,
                                                                 double sampleRate, int blockSize,
                                                                 juce::String& error)
{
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
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return parameter;

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto hostedId = hosted->getParameterID();
            if (hostedId == id || vst3Ids.contains (hostedId) || lv2IdMatches (hostedId, id))
                return parameter;
        }
    }

    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == id)
            return parameter;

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
    {
        const auto& range = ranged->getNormalisableRange();
        if (number)
        {
            if (*number < range.start || *number > range.end)
            {
                error = name + ": " + wanted + " is outside " + juce::String (range.start) + " .. "
                        + juce::String (range.end);
                return std::nullopt;
            }
            return ranged->convertTo0to1 ((float) *number);
        }
        const auto v = ranged->getValueForText (wanted);
        if (ranged->getText (v, 1024).trim().equalsIgnoreCase (wanted))
            return v;
        error = name + ": cannot read \"" + wanted + "\"";
        return std::nullopt;
    }

    const bool discrete = parameter.isDiscrete() || parameter.isBoolean();
    const int steps = parameter.getNumSteps();

    // The parameter's own text conversion, trusted when its result reads back as the requested value.
    // (Skipped for LV2 enumerations: JUCE 7.0.5's LV2 host maps their labels to the wrong values.)
    if (! (isLv2 && discrete))
    {
        const auto v = parameter.getValueForText (wanted);
        if (std::isfinite (v) && displayShows (parameter.getText (clamp01 (v), 1024), wanted))
            return clamp01 (v);
    }

    if (discrete && steps >= 2)
    {
        const auto stepValue = [steps] (int k) { return (float) k / (float) (steps - 1); };
        const bool stepsAreNumbers = ! isLv2 && leadingNumber (parameter.getText (0.0f, 1024)).has_value();

        if (! isLv2)
            for (int k = 0; k < steps; ++k)
                if (parameter.getText (stepValue (k), 1024).trim().equalsIgnoreCase (wanted))
                    return stepValue (k);

        if (parameter.isBoolean() && isTrueWord (wanted))
            return 1.0f;
        if (parameter.isBoolean() && isFalseWord (wanted))
            return 0.0f;

        // A choice's or a switch's plain value is its step index.
        if (number && ! stepsAreNumbers && *number == std::floor (*number))
        {
            const auto k = (int) *number;
            if (k >= 0 && k < steps)
                return stepValue (k);
            error = name + ": " + wanted + " is not a step index 0 .. " + juce::String (steps - 1);
            return std::nullopt;
        }
    }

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

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (*normalised);
    parameter->endChangeGesture();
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
    if (! (normalised >= 0.0f && normalised <= 1.0f))
    {
        error = id + ": a normalised value lies in 0 .. 1";
        return false;
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
    return true;
}

bool splitAssignment (const juce::String& assignment, juce::String& id, juce::String& value)
{
    const int eq = assignment.indexOfChar ('=');
    if (eq <= 0)
        return false;
    id = assignment.substring (0, eq).trim();
    value = assignment.substring (eq + 1).trim();
    return id.isNotEmpty() && value.isNotEmpty();
}

//==============================================================================
void pumpMessages (int milliseconds)
{
    if (milliseconds > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    PositionInfo info;
    const double seconds = (double) samplePosition / sampleRate;
    const double quarterNotes = seconds * tempo / 60.0;

    info.setBpm (tempo);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarterNotes);
    info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
    info.setBarCount ((juce::int64) std::floor (quarterNotes / 4.0));
    info.setIsPlaying (true);
    return info;
}

juce::String chooseLayout (juce::AudioProcessor& processor, int numInputChannels)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto source = numInputChannels == 1 ? mono : stereo;

    const auto tryLayout = [&processor] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        auto layout = processor.getBusesLayout();
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            return false;
        layout.inputBuses.getReference (0) = in;
        layout.outputBuses.getReference (0) = out;
        return processor.setBusesLayout (layout);
    };

    if (! (numInputChannels == 1 && tryLayout (mono, stereo)) && ! tryLayout (source, source))
        tryLayout (stereo, stereo);

    return "in " + juce::String (processor.getTotalNumInputChannels()) + " ch, out "
           + juce::String (processor.getTotalNumOutputChannels()) + " ch";
}

namespace
{
void processSilentBlock (juce::AudioProcessor& processor, OfflinePlayHead& playHead, int blockSize)
{
    const int channels = juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    playHead.advance (blockSize);
}
} // namespace

void prepareAndSettle (juce::AudioProcessor& processor, OfflinePlayHead& playHead, const RenderSettings& settings)
{
    playHead.setSampleRate (settings.sampleRate);
    playHead.setTempo (settings.bpm);
    playHead.rewind();

    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    processSilentBlock (processor, playHead, settings.blockSize);
    pumpMessages (settings.settleMilliseconds);

    const int preRoll = (int) std::ceil (juce::jmax (0.0, settings.preRollSeconds) * settings.sampleRate);
    for (int done = 0; done < preRoll || done == 0; done += settings.blockSize)
        processSilentBlock (processor, playHead, settings.blockSize);
}

juce::AudioBuffer<float> processAll (juce::AudioProcessor& processor, OfflinePlayHead& playHead,
                                     const juce::AudioBuffer<float>& input, const RenderSettings& settings)
{
    const int numIns = processor.getTotalNumInputChannels();
    const int numOuts = processor.getTotalNumOutputChannels();
    const int sourceChannels = input.getNumChannels();
    const int tail = (int) std::ceil (juce::jmax (0.0, settings.tailSeconds) * settings.sampleRate);
    const int total = input.getNumSamples() + tail;
    const int blockSize = juce::jmax (1, settings.blockSize);

    juce::AudioBuffer<float> output (juce::jmax (1, numOuts), total);
    output.clear();
    juce::AudioBuffer<float> io (juce::jmax (1, numIns, numOuts), blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = juce::jmin (blockSize, total - start);
        juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), io.getNumChannels(), n);
        block.clear();

        const int available = juce::jlimit (0, n, input.getNumSamples() - start);
        if (available > 0 && sourceChannels > 0)
        {
            for (int ch = 0; ch < numIns; ++ch)
            {
                if (sourceChannels == 1)
                    block.copyFrom (ch, 0, input, 0, start, available);
                else if (numIns == 1)
                    for (int s = 0; s < sourceChannels; ++s)
                        block.addFrom (0, 0, input, s, start, available, 1.0f / (float) sourceChannels);
                else if (ch < sourceChannels)
                    block.copyFrom (ch, 0, input, ch, start, available);
            }
        }

        midi.clear();
        processor.processBlock (block, midi);
        playHead.advance (n);

        for (int ch = 0; ch < numOuts; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }

    return output;
}

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                 const RenderSettings& settings, juce::String* layoutDescription)
{
    const auto layout = chooseLayout (processor, input.getNumChannels());
    if (layoutDescription != nullptr)
        *layoutDescription = layout;

    OfflinePlayHead playHead (settings.bpm);
    prepareAndSettle (processor, playHead, settings);
    auto output = processAll (processor, playHead, input, settings);
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return output;
}

std::unique_ptr<juce::AudioPluginInstance> moveStateToFreshInstance (PluginLoader& loader,
                                                                     const juce::PluginDescription& description,
                                                                     juce::AudioPluginInstance& from,
                                                                     const RenderSettings& settings,
                                                                     juce::String& error)
{
    juce::MemoryBlock state;
    from.getStateInformation (state);
    if (state.isEmpty())
    {
        error = "the plug-in returned an empty state";
        return nullptr;
    }

    auto fresh = loader.create (description, settings.sampleRate, settings.blockSize, error);
    if (fresh == nullptr)
        return nullptr;

    fresh->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (50);
    return fresh;
}

//==============================================================================
juce::AudioBuffer<float> makeDemoSound (double sampleRate)
{
    const int length = (int) std::lround (2.0 * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    // A3, C#4, E4: a plucked string is roughly harmonics at 1/h that die away faster the higher they are.
    const double notes[] = { 220.0, 277.18, 329.63 };
    const double attackSeconds = 0.002;

    for (int n = 0; n < 3; ++n)
    {
        const int onset = (int) std::lround (0.5 * n * sampleRate);
        const int noteLength = (int) std::lround (0.45 * sampleRate);

        for (int ch = 0; ch < 2; ++ch)
        {
            const double f0 = notes[n] * (ch == 0 ? 1.0 : 1.003);
            auto* out = buffer.getWritePointer (ch);

            for (int i = 0; i < noteLength && onset + i < length; ++i)
            {
                const double t = i / sampleRate;
                const double attack = juce::jmin (1.0, t / attackSeconds);
                double v = 0.0;
                for (int h = 1; h <= 6; ++h)
                    v += std::sin (juce::MathConstants<double>::twoPi * f0 * h * t) / h
                         * std::exp (-t * (4.0 + 2.0 * h));
                out[onset + i] += (float) (attack * v);
            }
        }
    }

    const float peak = buffer.getMagnitude (0, length);
    if (peak > 0.0f)
        buffer.applyGain (0.5f / peak);
    return buffer;
}

bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate,
                    juce::String& error)
{
    juce::AudioFormatManager formatManager;
    formatManager.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read audio from " + file.getFullPathName();
        return false;
    }
    if (reader->numChannels < 1 || reader->lengthInSamples < 1 || reader->sampleRate <= 0.0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "unusable audio file " + file.getFullPathName();
        return false;
    }

    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
               juce::String& error)
{
    if (! file.getParentDirectory().createDirectory())
    {
        error = "cannot create " + file.getParentDirectory().getFullPathName();
        return false;
    }
    file.deleteFile();

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV with " + juce::String (buffer.getNumChannels()) + " channels at "
                + juce::String (sampleRate) + " Hz";
        return false;
    }
    stream.release();   // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }
    return true;
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
    return peak;
}

float peakDbfs (const juce::AudioBuffer<float>& buffer)
{
    const float peak = peakOf (buffer);
    return peak > 0.0f ? 20.0f * std::log10 (peak) : -std::numeric_limits<float>::infinity();
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

juce::String describePlugin (const juce::PluginDescription& description, const juce::AudioProcessor& instance)
{
    const auto version = description.version.isNotEmpty() ? " " + description.version : juce::String();
    return description.name + version + " by " + description.manufacturerName + " ("
           + description.pluginFormatName + ", " + description.fileOrIdentifier + "), "
           + juce::String (instance.getParameters().size()) + " parameters";
}
} // namespace orvanel::host
