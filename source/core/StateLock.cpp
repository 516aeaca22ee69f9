#include "core/StateLock.h"

namespace
{
juce::CriticalSection& privateStateLock (juce::AudioProcessorValueTreeState&) noexcept;

// An explicit instantiation may name a private member; the friend defined here hands out that member.
// Tied to the framework's own member name: a JUCE without it fails to build here, never silently.
template <juce::CriticalSection juce::AudioProcessorValueTreeState::*member>
struct StateLockAccess
{
    friend juce::CriticalSection& privateStateLock (juce::AudioProcessorValueTreeState& tree) noexcept
    {
        return tree.*member;
    }
};

template struct StateLockAccess<&juce::AudioProcessorValueTreeState::valueTreeChanging>;
} // namespace

juce::CriticalSection& stateLockOf (juce::AudioProcessorValueTreeState& tree) noexcept
{
    return privateStateLock (tree);
}
