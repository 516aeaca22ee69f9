#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TestProcessorBase.h"

#include "core/ParameterTable.h"

// The smallest processor that owns a parameter tree built from the plug-in's layout, for tests of the
// table and of the modulation engine (which only need the tree, not the DSP).
class ParameterTestProcessor : public TestProcessorBase
{
public:
    ParameterTestProcessor()
        : TestProcessorBase (BusesProperties()),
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


    juce::AudioProcessorValueTreeState apvts;
};
