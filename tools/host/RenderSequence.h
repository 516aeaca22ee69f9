#pragma once

// The render sequence that drives a juce::AudioProcessor offline, and the audio file helpers around it.
// orvanel-render runs it on a plug-in file loaded through JUCE's hosting classes, orvanel-render-inprocess
// on the plug-in's processor made directly: the same code on both sides, so their results can be compared
// sample by sample. Header-only and on JUCE types only, because the two executables are built on different
// copies of the JUCE modules (hosting on in one, the plug-in's own shared code in the other).
// Everything here runs on the message thread (the thread that made the ScopedJuceInitialiser_GUI).

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace juce
{
// Runs one pending message or timer; JUCE's own Linux plug-in wrappers drive their message loop with it
// (juce_LinuxMessageThread.h). MessageManager::runDispatchLoopUntil would do, but it exists only where
// modal loops are compiled in, which the plug-in's copy of JUCE does not do.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvanel::host
{
// Runs the message loop for the given time: the hosting classes hand parameter changes to the plug-in's
// controller on it, and an in-process JUCE plug-in runs its timers on it.
inline void pumpMessages (int milliseconds)
{
    if (milliseconds <= 0)
        return;

    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// A transport that plays from 0 at a fixed tempo in 4/4, advanced by the host after every block.
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    explicit OfflinePlayHead (double bpm = 120.0) : tempo (bpm) {}

    void setTempo (double bpm) { tempo = bpm; }
    void setSampleRate (double rate) { sampleRate = rate; }
    void rewind() { samplePosition = 0; }
    void advance (int numSamples) { samplePosition += numSamples; }

    juce::Optional<PositionInfo> getPosition() const override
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

private:
    double tempo = 120.0;
    double sampleRate = 44100.0;
    juce::int64 samplePosition = 0;
};

struct RenderSettings
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    double tailSeconds = 0.0;
    double bpm = 120.0;
    // After preparing, two silent blocks hand the parameters and the transport to the plug-in. An offline
    // bounce runs on without the message loop; a positive value runs it this long first, as a host whose
    // message thread is free does (a plug-in may hand work to it). Another silent block follows.
    int settleMilliseconds = 0;
    // Then this much silence is processed and thrown away, as a host plays before the song starts:
    // smoothed values (a delay time gliding to its setting) reach their targets first. A fixed length,
    // so that two renders of one plug-in state match sample for sample.
    double preRollSeconds = 0.5;
};

// Picks the bus layout for a source of numInputChannels (1 or 2): mono in with stereo out, the same
// count in and out, then stereo in and out, then whatever the plug-in has. Returns a description.
inline juce::String chooseLayout (juce::AudioProcessor& processor, int numInputChannels)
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

namespace detail
{
inline void processSilentBlock (juce::AudioProcessor& processor, OfflinePlayHead& playHead, int blockSize)
{
    const int channels = juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    playHead.advance (blockSize);
}
} // namespace detail

// Prepares (non-realtime, with an OfflinePlayHead), lets the plug-in settle and runs the pre-roll, as
// described in RenderSettings.
inline void prepareAndSettle (juce::AudioProcessor& processor, OfflinePlayHead& playHead,
                              const RenderSettings& settings)
{
    playHead.setSampleRate (settings.sampleRate);
    playHead.setTempo (settings.bpm);
    playHead.rewind();

    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    // As JUCE's own hosts and wrappers do before preparing (a hosted instance does it again inside its
    // prepareToPlay): an in-process processor reads its rate from getSampleRate().
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    // Two blocks: a JUCE plug-in that keeps the play head's position reads it in the block after.
    for (int i = 0; i < 2; ++i)
        detail::processSilentBlock (processor, playHead, settings.blockSize);
    pumpMessages (settings.settleMilliseconds);

    const int preRoll = (int) std::ceil (juce::jmax (0.0, settings.preRollSeconds) * settings.sampleRate);
    for (int done = 0; done < preRoll || done == 0; done += settings.blockSize)
        detail::processSilentBlock (processor, playHead, settings.blockSize);
}

// Processes the input (channels mapped onto the plug-in's inputs; a mono source feeds every input) and
// then tailSeconds of silence, in blocks of blockSize. The result has one channel per plug-in output.
inline juce::AudioBuffer<float> processAll (juce::AudioProcessor& processor, OfflinePlayHead& playHead,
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

// chooseLayout + prepareAndSettle + processAll + releaseResources.
inline juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        const RenderSettings& settings, juce::String* layoutDescription = nullptr)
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

// Runs the instance as a host does before saving a project (layout, prepare, settle, release), so that the
// parameters set on it have reached the plug-in and are in the state it saves.
inline void settleBeforeSaving (juce::AudioProcessor& processor, int numInputChannels,
                                const RenderSettings& settings)
{
    OfflinePlayHead playHead (settings.bpm);
    chooseLayout (processor, numInputChannels);
    prepareAndSettle (processor, playHead, settings);
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

// Saves the state of `from` and restores it into the instance makeFresh() returns (a std::unique_ptr; null
// with `error` set when it cannot make one).
template <typename MakeFresh>
auto moveStateToFresh (juce::AudioProcessor& from, MakeFresh&& makeFresh, juce::String& error)
    -> decltype (makeFresh())
{
    juce::MemoryBlock state;
    from.getStateInformation (state);
    if (state.isEmpty())
    {
        error = "the plug-in returned an empty state";
        return nullptr;
    }

    auto fresh = makeFresh();
    if (fresh == nullptr)
        return fresh;

    fresh->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (50);
    return fresh;
}

//==============================================================================
// Reads the whole text as one number ("-6", "0.5", "1e-3"); nothing for "6 dB" or "Pitch".
inline std::optional<double> parseNumber (const juce::String& text)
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

// The normalised value of a plain value for a parameter that knows its own range (an in-process
// processor's parameters): a number in the range's units, or a text the parameter itself shows
// (a choice's name). Nothing, with a reason, otherwise.
inline std::optional<float> rangedNormalisedValue (const juce::RangedAudioParameter& parameter,
                                                   const juce::String& text, juce::String& error)
{
    const auto wanted = text.trim();
    const auto name = parameter.getName (1024);
    const auto& range = parameter.getNormalisableRange();

    if (const auto number = parseNumber (wanted))
    {
        if (*number < range.start || *number > range.end)
        {
            error = name + ": " + wanted + " is outside " + juce::String (range.start) + " .. "
                    + juce::String (range.end);
            return std::nullopt;
        }
        return parameter.convertTo0to1 ((float) *number);
    }

    const auto v = parameter.getValueForText (wanted);
    if (parameter.getText (v, 1024).trim().equalsIgnoreCase (wanted))
        return v;
    error = name + ": cannot read \"" + wanted + "\"";
    return std::nullopt;
}

// Sets a parameter as an automation write from the host: one gesture, the host notified.
inline void setNormalised (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// Splits "ID=value" at the first '='.
inline bool splitAssignment (const juce::String& assignment, juce::String& id, juce::String& value)
{
    const int eq = assignment.indexOfChar ('=');
    if (eq <= 0)
        return false;
    id = assignment.substring (0, eq).trim();
    value = assignment.substring (eq + 1).trim();
    return id.isNotEmpty() && value.isNotEmpty();
}

//==============================================================================
inline bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate,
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

// 24-bit WAV.
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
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

inline float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
    return peak;
}

// -inf for silence.
inline float peakDbfs (const juce::AudioBuffer<float>& buffer)
{
    const float peak = peakOf (buffer);
    return peak > 0.0f ? 20.0f * std::log10 (peak) : -std::numeric_limits<float>::infinity();
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

// The largest sample difference of two buffers and where it is; +inf (and no place) when their shapes
// differ. A NaN on either side counts as an infinite difference.
struct Difference
{
    float largest = 0.0f;
    int channel = -1;
    int sample = -1;
};

inline Difference largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference result;
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        result.largest = std::numeric_limits<float>::infinity();
        return result;
    }

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            float d = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            if (std::isnan (d))
                d = std::numeric_limits<float>::infinity();
            if (d > result.largest || result.channel < 0)
                result = { juce::jmax (d, result.largest), ch, i };
        }
    }
    return result;
}
} // namespace orvanel::host
