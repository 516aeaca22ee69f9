#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// Sets a parameter in its plain units through its normalised value, as a host or the editor would. A value
// outside the parameter's range fails the test: the framework would clamp it silently, and the test would
// then check the end of the range instead of the value it names.
inline void setPlainInRange(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    auto* parameter = tree.getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    const auto& range = parameter->getNormalisableRange();
    ASSERT_TRUE(range.start <= plain && plain <= range.end)
        << id << " = " << plain << " lies outside " << range.start << " .. " << range.end;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}
