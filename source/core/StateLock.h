#pragma once

#include <functional>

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
// calling thread. The values are the parameters' own, which a replacement sets under the same lock, so a
// copy holds all of one replacement or none of it. alongside, when given, runs under the lock too: what
// else belongs to the state (the lock list, the current preset) is read there. Any thread but the audio
// thread.
juce::ValueTree snapshot (juce::AudioProcessorValueTreeState& tree, const std::function<void()>& alongside = {});

// Makes newState the live state, in one step for anyone who takes a snapshot: under the lock every
// parameter takes the value newState gives it (its default where newState has none) and the live
// tree takes newState's properties and source trees. The "PARAM" trees stay the ones the parameters
// are bound to, so the framework never sets a parameter from inside the swap. After the lock is
// released, the parameters that changed tell their listeners and the host, on the calling thread.
// Any thread but the audio thread; does not touch the undo history.
//
// Under the lock, before anything changes, mayReplace decides whether the replacement still lands (an undo
// step that a restore has made stale does not); false leaves everything as it was and returns false. After
// the values and trees changed, still under the lock, alongside sets what else belongs to the state, so a
// snapshot sees it with them. Neither may wait for anything or tell the host anything. keepCurrent, when
// given, is asked under the lock for every parameter: true keeps the value the parameter holds.
using KeepCurrent = std::function<bool (const juce::RangedAudioParameter&)>;
bool replace (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& newState,
              const std::function<bool()>& mayReplace = {}, const std::function<void()>& alongside = {},
              const KeepCurrent& keepCurrent = {});

// A parameter's value as the parameter holds it, in plain units: what the framework's raw value becomes
// once the parameter has told its listeners. Read it under the lock to see a replacement whole.
float plainValueOf (const juce::RangedAudioParameter& parameter);

// Tells the host that the person changed the state (a gesture's step, a source edit, Undo, Redo, a preset
// chosen in the editor, "Initialize"), so that it marks its project modified. A host that follows the
// parameters learns of their changes anyway; one that does not (an LV2 host reading no parameter messages)
// and every host for the sources' curves, which are no parameters, learn of them only so. Never for what
// the host did itself. Any thread but the audio thread.
void tellHostItChanged (juce::AudioProcessor& processor);

// Adds or removes a listener of the live tree, under the lock.
void addListener (juce::AudioProcessorValueTreeState& tree, juce::ValueTree::Listener* listener);
void removeListener (juce::AudioProcessorValueTreeState& tree, juce::ValueTree::Listener* listener);
} // namespace LiveState
