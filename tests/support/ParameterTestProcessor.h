#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ParameterTable.h"

// The smallest processor that owns a parameter tree built from the plug-in's layout, for tests of the
// table and of the modulation engine (which only need the tree, not the DSP).
class ParameterTestProcessor : public juce::AudioProcessor
{
public:
    ParameterTestProcessor()
        : juce::AudioProcessor (BusesProperties()),
          apvts (*this, nullptr, "Orvanel", createParameterLayout())
    {
    }

    // Sets a parameter to a plain value through its host-facing normalised value, as automation does.
    void setPlain (const juce::String& id, float plainValue)
    {
        auto* parameter = apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float raw (const juce::String& id) const { return apvts.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "ParameterTestProcessor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};
