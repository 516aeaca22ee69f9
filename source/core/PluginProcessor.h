/*
 * Declares the instance the host talks to: one fixed program, MIDI in but none out, no tail and
 * every bus layout accepted. processorObj and lastPositionInfo are public so that the editor and
 * the engine can reach them; the editor reads the window scale through processorObj.
 */
#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ProcessorObj.h"

class OrvanelAudioProcessor : public juce::AudioProcessor
{
public:
    OrvanelAudioProcessor();
    ~OrvanelAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // One program only, so the program methods ignore their index.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }

    // The position a block of numSamples later, for hosts that report the transport only now and then:
    // moved along while playing, unchanged while stopped.
    static juce::AudioPlayHead::PositionInfo continuePosition(juce::AudioPlayHead::PositionInfo last,
                                                              int numSamples, double sampleRate);

    // Made in the constructor and reset in the destructor; null only after that reset.
    std::unique_ptr<ProcessorObj> processorObj;
    // Empty until a block sees a play head with a position; processorObj holds a reference to this
    // value.
    juce::Optional<juce::AudioPlayHead::PositionInfo> lastPositionInfo;

private:
    void storePlayHeadPosition(int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OrvanelAudioProcessor)
};
