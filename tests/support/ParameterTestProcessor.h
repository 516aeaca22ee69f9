#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/PlainValue.h"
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

    void setPlain (const juce::String& id, float plainValue) { setPlainInRange (apvts, id, plainValue); }

    float raw (const juce::String& id) const { return apvts.getRawParameterValue (id)->load(); }


    juce::AudioProcessorValueTreeState apvts;
};
