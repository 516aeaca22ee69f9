#include "core/PluginProcessor.h"

#include "core/HostState.h"

OrvanelAudioProcessor::OrvanelAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               // Active by default: outside the Audio Unit wrapper nobody enables them for us.
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    processorObj = std::make_unique<ProcessorObj>(*this, lastPositionInfo);
}

OrvanelAudioProcessor::~OrvanelAudioProcessor()
{
    processorObj.reset();
}

const juce::String OrvanelAudioProcessor::getName() const
{
    return "Orvanel Delay";
}

const juce::String OrvanelAudioProcessor::getProgramName(int)
{
    // VST3 hosts reject a program without a name.
    if (wrapperType == wrapperType_VST3)
        return "Default";
    return {};
}

void OrvanelAudioProcessor::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    if (processorObj == nullptr)
        return;
    setLatencySamples(0);
    processorObj->prepare(sampleRate, maximumExpectedSamplesPerBlock);
}

void OrvanelAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    if (processorObj != nullptr)
        processorObj->processBlock(buffer, midiMessages);
    storePlayHeadPosition(buffer.getNumSamples());
}

void OrvanelAudioProcessor::storePlayHeadPosition(int numSamples)
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    auto position = hostPlayHead->getPosition();
    if (!position.hasValue() && wrapperType == wrapperType_LV2 && lastPositionInfo.hasValue())
    {
        // LV2 hosts send the transport only with time events; between them the last report goes on,
        // moved along by this block while playing.
        if (lastPositionInfo->getIsPlaying())
        {
            const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
            const double seconds = numSamples / rate;
            if (auto ppq = lastPositionInfo->getPpqPosition())
                lastPositionInfo->setPpqPosition(*ppq + seconds * lastPositionInfo->getBpm().orFallback(0.0) / 60.0);
            if (auto samples = lastPositionInfo->getTimeInSamples())
                lastPositionInfo->setTimeInSamples(*samples + numSamples);
            if (auto secs = lastPositionInfo->getTimeInSeconds())
                lastPositionInfo->setTimeInSeconds(*secs + seconds);
        }
        return;
    }
    lastPositionInfo = position;
}

juce::AudioProcessorEditor* OrvanelAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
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
