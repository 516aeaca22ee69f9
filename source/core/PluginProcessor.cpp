/*
 * Runs one instance as a stereo-in, stereo-out effect that owns a ProcessorObj and passes it the
 * audio, the saved state and the editor's content. The constructor makes the object with a
 * reference to lastPositionInfo. processBlock updates that value after each block from the host's
 * play head, and for an LV2 host that reports no position, continuePosition advances the last
 * report by the block's length. prepareToPlay prepares the object and then tells an LV2 host every
 * value. Each method that uses the object checks it first, because it is null once the destructor
 * has reset it.
 */
#include "core/PluginProcessor.h"

#include "core/HostState.h"
#include "core/HostXErrors.h"
#include "core/Lv2HostView.h"
#include "core/PluginEditor.h"
#include "ui/main/MainWindow.h"

OrvanelAudioProcessor::OrvanelAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               // Active by default: outside the Audio Unit wrapper nobody enables them for us.
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    orvanel::keepPluginXErrorsFromHost(wrapperType);
    processorObj = std::make_unique<ProcessorObj>(*this, lastPositionInfo);
}

OrvanelAudioProcessor::~OrvanelAudioProcessor()
{
    // Reset first because members go in reverse order of declaration: lastPositionInfo, declared
    // after processorObj, would otherwise be destroyed while the object holding a reference to it
    // still exists.
    processorObj.reset();
}

const juce::String OrvanelAudioProcessor::getName() const
{
    return "Orvanel Delay";
}

const juce::String OrvanelAudioProcessor::getProgramName(int)
{
    // Every format lists the one program: VST3 hosts reject it without a name, LV2 hosts show an empty preset.
    return "Default";
}

void OrvanelAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (processorObj == nullptr)
        return;
    setLatencySamples(0);
    processorObj->prepare(sampleRate, maximumExpectedSamplesPerBlock);
    // The LV2 wrapper prepares while it instantiates, once it listens: its host learns the values now.
    Lv2HostView::tellAll(*this);
}

void OrvanelAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    if (processorObj != nullptr)
        processorObj->processBlock(buffer, midiMessages);
    // Runs after processing, so while this block runs, the lastPositionInfo that processorObj
    // refers to still holds the previous block's report.
    storePlayHeadPosition(buffer.getNumSamples());
}

void OrvanelAudioProcessor::storePlayHeadPosition(int numSamples)
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    auto position = hostPlayHead->getPosition();
    // LV2 hosts send the transport only with time events; between them the last report goes on.
    if (!position.hasValue() && wrapperType == wrapperType_LV2 && lastPositionInfo.hasValue())
        position = continuePosition(*lastPositionInfo, numSamples, getSampleRate());
    // Outside LV2, a block without a position clears the stored one rather than keeping the last.
    lastPositionInfo = position;
}

juce::AudioPlayHead::PositionInfo OrvanelAudioProcessor::continuePosition(juce::AudioPlayHead::PositionInfo last,
                                                                          int numSamples, double sampleRate)
{
    if (!last.getIsPlaying() || sampleRate <= 0.0)
        return last;
    // At 48000 Hz a 512-sample block lasts about 0.01067 s, so at 120 BPM the PPQ position moves
    // by 0.01067 * 120 / 60, about 0.0213.
    const double seconds = numSamples / sampleRate;
    if (auto ppq = last.getPpqPosition())
        last.setPpqPosition(*ppq + seconds * last.getBpm().orFallback(0.0) / 60.0);
    if (auto samples = last.getTimeInSamples())
        last.setTimeInSamples(*samples + numSamples);
    if (auto secs = last.getTimeInSeconds())
        last.setTimeInSeconds(*secs + seconds);
    return last;
}

juce::AudioProcessorEditor* OrvanelAudioProcessor::createEditor()
{
    return new OrvanelAudioProcessorEditor(*this, [](OrvanelAudioProcessor& p) -> std::unique_ptr<juce::Component>
                                           { return std::make_unique<MainWindow>(*p.processorObj); });
}

void OrvanelAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    if (processorObj != nullptr)
        HostState::write(*processorObj, destData);
}

void OrvanelAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (processorObj != nullptr)
        HostState::restore(*processorObj, data, sizeInBytes);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvanelAudioProcessor();
}
