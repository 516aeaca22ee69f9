#include "core/HostState.h"

#include <cstring>

#include "core/ValueTreeHandle.h"
#include "core/XmlGuard.h"
#include "engine/ProcessorObj.h"
#include "modulation/LFOProcessor.h"
#include "presets/PresetService.h"
#include "presets/StateXml.h"

namespace HostState
{
namespace
{
constexpr juce::uint32 magicXmlNumber = 0x21324356;

// Longer paths name no file (PATH_MAX), and parsing one into a juce::File takes time quadratic in its
// "." and ".." elements: a project could hold megabytes of them.
constexpr size_t maxPresetPathBytes = 4096;
} // namespace

void write(ProcessorObj& engine, juce::MemoryBlock& destData)
{
    if (engine.valueTreeHandler == nullptr)
        return;

    auto state = engine.valueTreeHandler->copyState();
    auto xml = state.createXml();
    if (xml == nullptr)
        return;

    juce::String path, lockText;
    if (engine.presetService != nullptr)
    {
        path = engine.presetService->getCurrentPresetPath();
        lockText = engine.presetService->getLockedIdsText();
    }

    xml->setAttribute(presetPathAttribute, path);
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

    // The text ends at the block's end or at a zero byte, whichever comes first.
    const auto* text = bytes + 8;
    auto size = static_cast<size_t>(std::min(length, sizeInBytes - 8));
    if (const auto* zero = std::memchr(text, 0, size))
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);

    // The framework's string functions trust their UTF-8: a broken sequence would make them read
    // past the text's end. Such a block is refused like any other malformed one.
    if (size == 0 || size > XmlGuard::maxDocumentBytes || ! XmlGuard::isValidUtf8({ text, size }))
        return {};
    return StateXml::parse(juce::String::fromUTF8(text, static_cast<int>(size)));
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
        if (juce::File::isAbsolutePath(path) && path.getNumBytesAsUTF8() <= maxPresetPathBytes)
            engine.presetService->initLoadPreset(juce::File(path));
    }
    xml->removeAttribute(presetPathAttribute);

    const auto lockText = xml->getStringAttribute(lockListAttribute);
    xml->removeAttribute(lockListAttribute);
    if (engine.presetService != nullptr)
        engine.presetService->setLockedIdsFromText(lockText);

    if (engine.valueTreeHandler != nullptr)
    {
        auto& bridge = *engine.valueTreeHandler;
        bridge.replaceState(StateXml::treeFromXml(*xml, bridge.apvts));
        engine.runPresetLoadedSequence();
    }
    return true;
}
} // namespace HostState
