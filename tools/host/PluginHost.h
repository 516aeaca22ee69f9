#pragma once

// A small offline host for plug-in files, on JUCE's own hosting classes: it loads a VST3 by path or an
// LV2 by URI, sets parameters in plain units, moves state between instances and renders audio in blocks.
// Everything here runs on the message thread (the thread that made the ScopedJuceInitialiser_GUI).

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace orvanel::host
{
enum class PluginKind
{
    vst3,
    lv2
};

struct PluginRef
{
    PluginKind kind = PluginKind::vst3;
    juce::String pathOrUri;   // a .vst3 bundle path, or an LV2 plug-in URI
};

// Owns the hosting formats. Make it after HOME is final: JUCE 7.0.5's LV2 host reads the bundles under
// ~/.lv2 (and /usr/lib/lv2, /usr/local/lib/lv2) once, when the format is made; LV2_PATH is not read.
class PluginLoader
{
public:
    PluginLoader();
    ~PluginLoader();

    // Fills the description of the first plug-in in the file or with the URI.
    bool describe (const PluginRef& ref, juce::PluginDescription& result, juce::String& error);

    std::unique_ptr<juce::AudioPluginInstance> create (const juce::PluginDescription& description,
                                                       double sampleRate, int blockSize, juce::String& error);

    // describe + create.
    std::unique_ptr<juce::AudioPluginInstance> load (const PluginRef& ref, double sampleRate, int blockSize,
                                                     juce::PluginDescription& description, juce::String& error);

private:
    juce::AudioPluginFormatManager formats;
};

//==============================================================================
// Finds a parameter by the plug-in's own parameter ID. Hosted parameters do not carry that ID as such:
// a JUCE VST3 reports the number it hashed from the ID, a JUCE LV2 the parameter's URI, which ends in the
// ID. An in-process processor's AudioProcessorParameterWithID matches directly. Falls back to the name.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

// The normalised value (0..1) for a value in the parameter's plain units ("-6" for -6 dB, "2" or "Pitch"
// for the third choice, "1" or "on" for a switch). How:
//  - A RangedAudioParameter (in-process) converts through its own range.
//  - Otherwise the parameter's own text conversion (getValueForText, which a JUCE VST3 answers with the
//    plug-in's valueFromString and a JUCE LV2 with its port range) is used if the value it gives reads
//    back (getText) as the requested value, to the decimals shown.
//  - Discrete parameters then accept a step's text, or an integer k as the k-th step (k = 0..steps-1),
//    which is the plain value of choices and switches. JUCE 7.0.5's LV2 host mislabels enumerations,
//    so there only the integer form is used; an LV2 integer parameter whose range does not start at 0
//    needs the normalised form (setParameterNormalised).
// Returns nothing, with a reason, when the text fits none of these.
std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& text,
                                         bool isLv2, juce::String& error);

// Sets "ID" to a plain value (see normalisedValueFor) with setValueNotifyingHost.
bool setParameter (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText,
                   bool isLv2, juce::String& error);
bool setParameterNormalised (juce::AudioProcessor& processor, const juce::String& id, float normalised,
                             juce::String& error);

// Splits "ID=value" at the first '='.
bool splitAssignment (const juce::String& assignment, juce::String& id, juce::String& value);

//==============================================================================
// Runs the message loop for the given time: the hosting classes hand parameter changes to the plug-in's
// controller on it, and an in-process JUCE plug-in runs its timers on it.
void pumpMessages (int milliseconds);

// A transport that plays from 0 at a fixed tempo in 4/4, advanced by the host after every block.
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    explicit OfflinePlayHead (double bpm = 120.0) : tempo (bpm) {}

    void setTempo (double bpm) { tempo = bpm; }
    void setSampleRate (double rate) { sampleRate = rate; }
    void rewind() { samplePosition = 0; }
    void advance (int numSamples) { samplePosition += numSamples; }

    juce::Optional<PositionInfo> getPosition() const override;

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
    // After preparing, a silent block hands the parameters to the plug-in; then the message loop runs this
    // long so that work the plug-in does on its message thread (for example refreshing its DSP after
    // prepareToPlay) is done before the first audible block; a second silent block follows.
    int settleMilliseconds = 400;
    // Then this much silence is processed and thrown away, as a host plays before the song starts:
    // smoothed values (a delay time gliding to its setting) reach their targets first. A fixed length,
    // so that two renders of one plug-in state match sample for sample.
    double preRollSeconds = 0.5;
};

// Picks the bus layout for a source of numInputChannels (1 or 2): mono in with stereo out, the same
// count in and out, then stereo in and out, then whatever the plug-in has. Returns a description.
juce::String chooseLayout (juce::AudioProcessor& processor, int numInputChannels);

// Prepares (non-realtime, with an OfflinePlayHead), lets the plug-in settle and runs the pre-roll, as
// described above.
void prepareAndSettle (juce::AudioProcessor& processor, OfflinePlayHead& playHead, const RenderSettings& settings);

// Processes the input (channels mapped onto the plug-in's inputs; a mono source feeds every input) and
// then tailSeconds of silence, in blocks of blockSize. The result has one channel per plug-in output.
juce::AudioBuffer<float> processAll (juce::AudioProcessor& processor, OfflinePlayHead& playHead,
                                     const juce::AudioBuffer<float>& input, const RenderSettings& settings);

// chooseLayout + prepareAndSettle + processAll + releaseResources.
juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                 const RenderSettings& settings, juce::String* layoutDescription = nullptr);

// Saves the state of `from`, makes a fresh instance of the same plug-in and restores the state into it.
std::unique_ptr<juce::AudioPluginInstance> moveStateToFreshInstance (PluginLoader& loader,
                                                                     const juce::PluginDescription& description,
                                                                     juce::AudioPluginInstance& from,
                                                                     const RenderSettings& settings,
                                                                     juce::String& error);

//==============================================================================
// The demo input: two seconds of stereo, a plucked tone (decaying harmonics, slightly different in each
// channel) every half second, then silence. Peak 0.5 (-6 dBFS).
juce::AudioBuffer<float> makeDemoSound (double sampleRate);

bool readAudioFile (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate,
                    juce::String& error);
// 24-bit WAV.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate,
               juce::String& error);

float peakOf (const juce::AudioBuffer<float>& buffer);
float peakDbfs (const juce::AudioBuffer<float>& buffer);   // -inf for silence
bool allFinite (const juce::AudioBuffer<float>& buffer);

juce::String describePlugin (const juce::PluginDescription& description, const juce::AudioProcessor& instance);
} // namespace orvanel::host
