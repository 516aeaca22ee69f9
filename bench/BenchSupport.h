#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/ValueTreeHandle.h"

// Sets a parameter in its plain units, as a host would. A value outside the parameter's range stops the
// benchmark: the framework would clamp it, and the figures would belong to other settings than the named.
inline void setPlain(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    auto* parameter = tree.getParameter(id);
    const bool inRange = parameter != nullptr && parameter->getNormalisableRange().start <= plain
                         && plain <= parameter->getNormalisableRange().end;
    if (!inRange)
    {
        std::fprintf(stderr, "%s = %g: no such parameter or outside its range\n", id.toRawUTF8(), (double) plain);
        std::abort();
    }
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

inline void setPlain(ValueTreeHandler& bridge, const juce::String& id, float plain)
{
    setPlain(bridge.apvts, id, plain);
}
