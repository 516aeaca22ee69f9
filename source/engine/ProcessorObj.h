#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/GenHandler.h"
#include "engine/VMeter.h"

class ValueTreeHandler;
class PresetService;

// The engine host: everything of one plug-in instance that runs on the audio thread, plus the few
// values the editor reads without a lock.
class ProcessorObj
{
public:
    ProcessorObj(juce::AudioProcessor& processor,
                 juce::Optional<juce::AudioPlayHead::PositionInfo>& lastPositionInfo);
    ~ProcessorObj();

    ProcessorObj(const ProcessorObj&) = delete;
    ProcessorObj& operator=(const ProcessorObj&) = delete;

    // Re-creates the DSP state and sizes every buffer for the host's rate and largest block.
    void prepare(double sampleRate, int blockSize);

    // One audio block, in place. Blocks longer than the prepared size run in pieces.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // What a preset load, "Initialize" and a state restore do afterwards.
    void runPresetLoadedSequence();

    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    std::atomic<bool> uiRefreshPending { false };
    std::unique_ptr<ValueTreeHandler> valueTreeHandler;
    Vmeter vmeter;
    std::atomic<float> uiScale { 1.0f };
    std::atomic<float> ledLevel { 0.0f };
    std::atomic<float> indicatorLevel { 0.0f };
    std::unique_ptr<PresetService> presetService;
    std::unique_ptr<GenHandler> genHandler;
    juce::AudioBuffer<float> extraOutputs;
    juce::AudioProcessor& processor;
    juce::Optional<juce::AudioPlayHead::PositionInfo>& lastPositionInfo;

private:
    void handleMidi(const juce::MidiBuffer& midi);
    void runTicks(int numSamples, double beatsPerTick, double position, bool playing);
    void processPiece(juce::AudioBuffer<float>& buffer, int start, int n, int numIn, int numOut,
                      float& ledPeak, float& indicatorPeak);
    void refreshOnTempoChange();

    juce::RangedAudioParameter* pitchParameter = nullptr;
    int preparedBlockSize = 0;
};
