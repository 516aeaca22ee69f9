#include "engine/ProcessorObj.h"

#include <algorithm>
#include <cmath>

#include "core/ValueTreeHandle.h"
#include "modulation/LFOProcessor.h"
#include "presets/PresetService.h"

namespace
{
constexpr int kDspInputs = 2;
constexpr int kDspOutputs = 6;
constexpr int kExtraChannels = kDspOutputs - kDspInputs;

float peakOf(const float* data, int n)
{
    if (n <= 0)
        return 0.0f;
    const auto range = juce::FloatVectorOperations::findMinAndMax(data, n);
    return std::max(std::abs(range.getStart()), std::abs(range.getEnd()));
}
} // namespace

ProcessorObj::ProcessorObj(juce::AudioProcessor& p, juce::Optional<juce::AudioPlayHead::PositionInfo>& lastPos)
    : processor(p), lastPositionInfo(lastPos)
{
    genHandler = std::make_unique<GenHandler>();
    genHandler->numInputs = 1;
    genHandler->numOutputs = 1;
    genHandler->replaceState(gen_exported::create(96000, 256));

    valueTreeHandler = std::make_unique<ValueTreeHandler>(processor, genHandler, lastPositionInfo);
    pitchParameter = valueTreeHandler->apvts.getParameter("Pitch");

    vmeter.initBuffer(44100, 64);

    presetService = std::make_unique<PresetService>(valueTreeHandler->apvts);
    presetService->onPresetLoaded = [this] { runPresetLoadedSequence(); };
    presetService->replaceState = [this](const juce::ValueTree& state, const PresetService::Alongside& alongside) {
        valueTreeHandler->replaceState(state, alongside);
    };
    presetService->replaceKeepingHistory = [this](const juce::ValueTree& state, const std::function<bool()>& mayReplace,
                                                  const PresetService::Alongside& alongside,
                                                  const LiveState::KeepCurrent& keepCurrent) {
        return valueTreeHandler->replaceStateKeepingHistory(state, mayReplace, alongside, keepCurrent);
    };
    presetService->undoManager = &valueTreeHandler->undoManager;
}

ProcessorObj::~ProcessorObj()
{
    // In the order of what depends on what: first nothing may start a conversion any more (a host may
    // destroy us on its own thread while the message thread runs the bridge's timer), then the preset
    // library, then the DSP state, which waits for a conversion that still holds it.
    if (valueTreeHandler != nullptr)
        valueTreeHandler->shutDown();
    presetService.reset();
    genHandler.reset();
    extraOutputs.setSize(0, 0);
    valueTreeHandler.reset();
}

void ProcessorObj::runPresetLoadedSequence()
{
    if (valueTreeHandler == nullptr)
        return;
    valueTreeHandler->discardPendingMidiPitch();
    auto& lfo = valueTreeHandler->lfoProcessor;
    lfo.refreshLFOProp();
    lfo.checkParametersWithActiveLfo();
    valueTreeHandler->refreshParameters();
    lfo.refreshParametersLFO();
    uiRefreshPending = true;
}

void ProcessorObj::prepare(double sampleRate, int blockSize)
{
    blockSize = std::max(blockSize, 1);
    preparedBlockSize = blockSize;

    auto* state = gen_exported::create(sampleRate, blockSize);
    if (state != nullptr)
    {
        state->sampleRate = sampleRate;
        state->vectorSize = blockSize;
        gen_exported::reset(state, sampleRate, blockSize);
        genHandler->numInputs = kDspInputs;
        genHandler->numOutputs = kDspOutputs;
    }
    // Conversions on other threads may hold the old state: it is destroyed only once they let go.
    genHandler->replaceState(state);

    genHandler->inputBuffer.setSize(genHandler->numInputs, blockSize);
    genHandler->outputBuffer.setSize(genHandler->numOutputs, blockSize);
    genHandler->inputBuffer.clear();
    genHandler->outputBuffer.clear();

    if (state != nullptr)
        valueTreeHandler->lfoProcessor.tickIncrement = 300.0 / state->sampleRate;

    for (auto& row : vmeter.scopeBuffer)
        std::fill(std::begin(row), std::end(row), 0.0f);
    std::fill(vmeter.blockL, vmeter.blockL + 1024, 0.0f);
    std::fill(vmeter.blockR, vmeter.blockR + 1024, 0.0f);
    vmeter.initBuffer(sampleRate, blockSize);

    extraOutputs.setSize(kExtraChannels, blockSize);
    extraOutputs.clear();

    // Preparing is not the audio thread: the new state gets every parameter now, so the first block
    // sounds even when the message thread is busy or not running (an offline bounce).
    valueTreeHandler->refreshParametersNow();
}

void ProcessorObj::handleMidi(const juce::MidiBuffer& midi)
{
    if (pitchParameter == nullptr || !valueTreeHandler->pitchFromMidi.load(std::memory_order_relaxed))
        return;

    int note = -1;
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 3 || (data[0] & 0xf0) != 0x90 || data[2] == 0)
            continue;
        if (data[1] >= 12 && data[1] <= 96)
            note = data[1];
    }
    if (note < 0)
        return;

    // The last qualifying note of the block decides. It is converted here; the host and the tree hear
    // of it on the message thread, since telling them takes their listener locks.
    const float value = static_cast<float>(note - 12) / 84.0f;
    pitchParameter->setValue(value);
    valueTreeHandler->applyMidiPitch(value);
}

void ProcessorObj::runTicks(int numSamples, double beatsPerTick, double position, bool playing)
{
    auto& lfo = valueTreeHandler->lfoProcessor;
    for (int i = 0; i < numSamples; ++i)
    {
        lfo.tickAccumulator += lfo.tickIncrement;
        if (lfo.tickAccumulator < 1.0)
            continue;
        lfo.tickAccumulator -= 1.0;
        for (auto* source : lfo.lfos)
            if (source != nullptr && source->isOn)
                lfo.advanceLFOs(*source, beatsPerTick, position, playing);
        lfo.refreshParametersLFO();
    }
}

void ProcessorObj::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    const int numIn = std::min(processor.getTotalNumInputChannels(), buffer.getNumChannels());
    const int numOut = std::min(processor.getTotalNumOutputChannels(), buffer.getNumChannels());

    handleMidi(midi);

    double tempo = 0.0, position = 0.0;
    bool playing = false;
    if (lastPositionInfo.hasValue())
    {
        tempo = lastPositionInfo->getBpm().orFallback(0.0);
        position = lastPositionInfo->getPpqPosition().orFallback(0.0);
        playing = lastPositionInfo->getIsPlaying();
    }
    if (valueTreeHandler->hostIsMax)
        position = position * tempo / 60.0;
    const double beatsPerTick = static_cast<double>(static_cast<float>(tempo)) / 60.0 / 300.0;

    // Output-only channels carry whatever the host left in them.
    for (int ch = std::max(numIn, 2); ch < numOut; ++ch)
        buffer.clear(ch, 0, n);

    float ledPeak = 0.0f, indicatorPeak = 0.0f;
    // A block longer than the prepared size runs in prepared-size pieces; an empty block still feeds the meter.
    const int piece = preparedBlockSize > 0 ? preparedBlockSize : n;
    int start = 0;
    do
    {
        const int len = std::min(piece, n - start);
        runTicks(len, beatsPerTick, position, playing);
        processPiece(buffer, start, len, numIn, numOut, ledPeak, indicatorPeak);
        start += len;
    } while (start < n);
    ledLevel.store(ledPeak, std::memory_order_relaxed);
    indicatorLevel.store(indicatorPeak, std::memory_order_relaxed);

    refreshOnTempoChange();
}

void ProcessorObj::processPiece(juce::AudioBuffer<float>& buffer, int start, int n, int numIn, int numOut,
                                float& ledPeak, float& indicatorPeak)
{
    auto& gh = *genHandler;
    const bool prepared = gh.numInputs == kDspInputs && gh.numOutputs == kDspOutputs
                          && gh.inputBuffer.getNumSamples() >= n && extraOutputs.getNumChannels() == kExtraChannels;

    if (n > 0 && prepared)
    {
        // Host audio into the DSP inputs; the outputs start as copies so a refused state passes audio through.
        const float* inL = numIn > 0 ? buffer.getReadPointer(0, start) : nullptr;
        const float* inR = numIn > 1 ? buffer.getReadPointer(1, start) : inL;
        for (int ch = 0; ch < kDspInputs; ++ch)
        {
            const float* src = ch == 0 ? inL : inR;
            auto* in = gh.inputBuffer.getWritePointer(ch);
            auto* out = gh.outputBuffer.getWritePointer(ch);
            for (int i = 0; i < n; ++i)
                in[i] = out[i] = src != nullptr ? static_cast<double>(src[i]) : 0.0;
        }
        for (int ch = kDspInputs; ch < kDspOutputs; ++ch)
        {
            const float* prev = extraOutputs.getReadPointer(ch - kDspInputs);
            auto* out = gh.outputBuffer.getWritePointer(ch);
            for (int i = 0; i < n; ++i)
                out[i] = static_cast<double>(prev[i]);
        }

        {
            GenHandler::StateUse use(gh);
            if (use)
            {
                double* ins[kDspInputs] = { gh.inputBuffer.getWritePointer(0), gh.inputBuffer.getWritePointer(1) };
                double* outs[kDspOutputs];
                for (int ch = 0; ch < kDspOutputs; ++ch)
                    outs[ch] = gh.outputBuffer.getWritePointer(ch);
                gen_exported::process(use.get(), ins, outs, n);
            }
        }

        const double* outL = gh.outputBuffer.getReadPointer(0);
        const double* outR = gh.outputBuffer.getReadPointer(1);
        if (numOut >= 2)
        {
            auto* l = buffer.getWritePointer(0, start);
            auto* r = buffer.getWritePointer(1, start);
            for (int i = 0; i < n; ++i)
            {
                l[i] = static_cast<float>(outL[i]);
                r[i] = static_cast<float>(outR[i]);
            }
        }
        else if (numOut == 1)
        {
            auto* m = buffer.getWritePointer(0, start);
            for (int i = 0; i < n; ++i)
                m[i] = static_cast<float>((outL[i] + outR[i]) * 0.5);
        }
        for (int ch = kDspInputs; ch < kDspOutputs; ++ch)
        {
            const double* src = gh.outputBuffer.getReadPointer(ch);
            auto* dst = extraOutputs.getWritePointer(ch - kDspInputs);
            for (int i = 0; i < n; ++i)
                dst[i] = static_cast<float>(src[i]);
        }
    }

    if (extraOutputs.getNumChannels() == kExtraChannels && extraOutputs.getNumSamples() >= n)
    {
        vmeter.pushBlock(extraOutputs.getReadPointer(0), extraOutputs.getReadPointer(1), n);
        ledPeak = std::max(ledPeak, peakOf(extraOutputs.getReadPointer(2), n));
        indicatorPeak = std::max(indicatorPeak, peakOf(extraOutputs.getReadPointer(3), n));
    }

    if (numOut > 0 && n > 0)
    {
        const float* l = buffer.getReadPointer(0, start);
        const float* r = buffer.getReadPointer(numOut > 1 ? 1 : 0, start);
        auto index = static_cast<std::size_t>(vmeter.scopeWriteIndex);
        for (int i = 0; i < n; ++i)
        {
            vmeter.scopeBuffer[0][index] = l[i];
            vmeter.scopeBuffer[1][index] = r[i];
            index = index + 1 == 512 ? 0 : index + 1;
            vmeter.scopeWriteIndex = index;
        }
    }
}

void ProcessorObj::refreshOnTempoChange()
{
    if (!lastPositionInfo.hasValue())
        return;
    // A host without a transport tempo (jalv, for one) leaves the stored tempo as it is: taking its
    // silence for 0 BPM would stretch a synced delay to half a minute.
    const auto reported = lastPositionInfo->getBpm();
    if (!reported.hasValue() || !(*reported > 0.0) || !std::isfinite(*reported))
        return;
    // The tempo is kept in single precision; comparing in the same precision lets a fractional tempo
    // such as 120.3 settle instead of counting as a change on every block.
    const auto tempo = static_cast<double>(static_cast<float>(*reported));
    auto& vth = *valueTreeHandler;
    if (tempo == vth.hostTempo.load(std::memory_order_relaxed) || vth.hostIsOwnApp)
        return;
    vth.hostTempo.store(tempo, std::memory_order_relaxed);
    // Only the delay group depends on the tempo; the next block already plays the new time.
    vth.refreshDelayGroup();
    vth.lfoProcessor.refreshParametersLFO();
}
