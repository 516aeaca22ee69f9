#include "core/HostState.h"

#include "core/ValueTreeHandle.h"
#include "engine/ProcessorObj.h"
#include "modulation/LFOProcessor.h"
#include "presets/PresetService.h"

namespace HostState
{
namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;
} // namespace

void write(ProcessorObj& engine, juce::MemoryBlock& destData)
{
    if (engine.valueTreeHandler == nullptr)
        return;

    auto state = engine.valueTreeHandler->apvts.copyState();
    auto xml = state.createXml();
    if (xml == nullptr)
        return;

    juce::String path;
    juce::StringArray locks;
    if (engine.presetService != nullptr)
    {
        path = engine.presetService->getCurrentPresetPath();
        locks = engine.presetService->getLockedIdsForState();
    }

    xml->setAttribute(presetPathAttribute, path);
    juce::String lockText;
    for (const auto& id : locks)
        lockText << id << ";";
    xml->setAttribute(lockListAttribute, lockText);

    juce::AudioProcessor::copyXmlToBinary(*xml, destData);
}

std::unique_ptr<juce::XmlElement> readXml(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magicXmlNumber)
        return {};
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return {};

    const auto text = juce::String::fromUTF8(bytes + 8, std::min(length, sizeInBytes - 8));
    if (text.isEmpty())
        return {};
    return PresetService::parseXml(text);
}

bool restore(ProcessorObj& engine, const void* data, int sizeInBytes)
{
    auto xml = readXml(data, sizeInBytes);
    if (xml == nullptr)
        return false;

    if (engine.presetService != nullptr)
    {
        const auto path = xml->getStringAttribute(presetPathAttribute);
        // A relative or empty path names no preset; juce::File would assert on it.
        if (juce::File::isAbsolutePath(path))
            engine.presetService->initLoadPreset(juce::File(path));
    }
    xml->removeAttribute(presetPathAttribute);

    const auto lockText = xml->getStringAttribute(lockListAttribute);
    xml->removeAttribute(lockListAttribute);
    if (engine.presetService != nullptr)
        engine.presetService->setLockedIdsFromText(lockText);

    auto tree = juce::ValueTree::fromXml(*xml);
    // A project edited by hand may carry "nan": such a parameter keeps its default instead.
    PresetService::removeNonFiniteValues(tree);
    if (engine.valueTreeHandler != nullptr)
    {
        engine.valueTreeHandler->apvts.replaceState(tree);
        engine.runPresetLoadedSequence();
    }
    return true;
}
} // namespace HostState
