#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ProcessorObj;

// The block the host stores with its project: the parameter tree with the modulation source trees,
// the current preset's path and the parameter-lock list, in the framework's "VC2!" XML wrapper.
namespace HostState
{
inline constexpr const char* presetPathAttribute = "presetLastPathProperty";
inline constexpr const char* lockListAttribute = "UI_BYPASSED";

void write(ProcessorObj& engine, juce::MemoryBlock& destData);

// Returns false when the block was refused; nothing changes then.
bool restore(ProcessorObj& engine, const void* data, int sizeInBytes);

// The XML element of a state block, or null for a block that is not one (short, wrong magic,
// empty, not valid UTF-8, not a plain XML document of a sane size and depth; see StateXml::parse).
std::unique_ptr<juce::XmlElement> readXml(const void* data, int sizeInBytes);
} // namespace HostState
