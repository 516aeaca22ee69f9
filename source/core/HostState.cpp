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

    // The lock list and the current preset are read in the same step as the tree: a restore, preset load or
    // "Initialize" on another thread is in the copy whole or not at all.
    juce::String path, lockText;
    auto state = engine.valueTreeHandler->copyState([&] {
        if (engine.presetService != nullptr)
        {
            path = engine.presetService->getCurrentPresetPath();
            lockText = engine.presetService->getLockedIdsText();
        }
    });
    auto xml = state.createXml();
    if (xml == nullptr)
        return;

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

    // What the new state holds besides the tree is worked out first (the disk is read here) and set in the
    // same step as the tree, so a save on another thread never pairs one state's lock list or preset with
    // another's values.
    auto* presets = engine.presetService.get();
    juce::File preset;
    if (presets != nullptr)
    {
        const auto path = xml->getStringAttribute(presetPathAttribute);
        // A relative or empty path names no preset; juce::File would assert on it. A preset that no
        // longer exists under the root leaves the current one as it is.
        if (juce::File::isAbsolutePath(path) && path.getNumBytesAsUTF8() <= maxPresetPathBytes
            && presets->isPresetUnderRoot(juce::File(path)))
            preset = juce::File(path);
    }
    xml->removeAttribute(presetPathAttribute);

    const auto lockText = xml->getStringAttribute(lockListAttribute);
    xml->removeAttribute(lockListAttribute);
    juce::StringArray locks;
    if (presets != nullptr)
        locks = presets->lockedIdsFromText(lockText);

    const auto setAlongside = [&] {
        if (presets == nullptr)
            return;
        presets->setLockedIds(locks);
        if (preset != juce::File())
            presets->setCurrentPresetPath(preset.getFullPathName());
    };

    if (engine.valueTreeHandler != nullptr)
    {
        auto& bridge = *engine.valueTreeHandler;
        bridge.replaceState(StateXml::treeFromXml(*xml, bridge.apvts), setAlongside);
    }
    else
    {
        setAlongside();
    }
    if (presets != nullptr && preset != juce::File())
        presets->buildPresetsTree(preset.getParentDirectory());
    if (engine.valueTreeHandler != nullptr)
        engine.runPresetLoadedSequence();
    return true;
}
} // namespace HostState
