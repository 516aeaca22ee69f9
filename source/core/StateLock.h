#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The live state of one instance is the parameter tree's state tree (`apvts.state`): its properties, its
// children (the parameters' "PARAM" trees and the modulation sources' trees) and the lists of listeners
// on it. Hosts save, restore and load presets on threads of their own while the editor uses the same
// tree on the message thread, so one rule holds for it on every thread:
//
// - The tree, and every listener list on it, is only touched under its lock (stateLockOf): reads, writes,
//   adding and removing listeners. The framework's own copyState, replaceState and flush of parameter
//   values hold the same lock.
// - The lock is a leaf: while it is held, nothing waits for another thread, takes the message manager's
//   lock or tells the host anything. Parameter values change under it only silently (LiveState::replace);
//   their listeners and the host hear of them after it is released.
// - The undo manager belongs to the message thread alone: no other thread performs, undoes or clears
//   anything on it (see ValueTreeHandler).
//
// Never on the audio thread.
juce::CriticalSection& stateLockOf (juce::AudioProcessorValueTreeState& tree) noexcept;

namespace LiveState
{
// A copy of the whole state as it stands now: the tree, with every parameter's current value in its
// "PARAM" tree. Taken under the lock and without writing to the live tree, so no listener runs on the
// calling thread. Any thread but the audio thread.
juce::ValueTree snapshot (juce::AudioProcessorValueTreeState& tree);

// Makes newState the live state, in one step for anyone who takes a snapshot: under the lock every
// parameter takes the value newState gives it (its default where newState has none) and the live
// tree takes newState's properties and source trees. The "PARAM" trees stay the ones the parameters
// are bound to, so the framework never sets a parameter from inside the swap. After the lock is
// released, the parameters that changed tell their listeners and the host, on the calling thread.
// Any thread but the audio thread; does not touch the undo history.
void replace (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& newState);

// Adds or removes a listener of the live tree, under the lock.
void addListener (juce::AudioProcessorValueTreeState& tree, juce::ValueTree::Listener* listener);
void removeListener (juce::AudioProcessorValueTreeState& tree, juce::ValueTree::Listener* listener);
} // namespace LiveState
