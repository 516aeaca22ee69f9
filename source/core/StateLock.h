#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The lock with which the parameter tree guards its own state tree: copyState (a host saving its project,
// on the host's thread) and replaceState hold it. Code that swaps the state by other means, or reads the
// source trees while another thread may replace the state, holds it too. The framework keeps this lock
// private; this is the one place that reaches it.
//
// Never on the audio thread. Hold it briefly: setting a new state through it notifies the parameters' and
// the host's listeners, as replaceState does.
juce::CriticalSection& stateLockOf (juce::AudioProcessorValueTreeState& tree) noexcept;
