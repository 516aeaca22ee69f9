#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// Parameter locks by section: what each lock section holds and how a click edits the lock list (the list type
// of PresetService: parameter IDs and source tree names "LFO_1".."LFO_8", in insertion order, repeats allowed).
//
// Sections 0 .. 18: 0 and 1 are the free and synced delay sets, which lock with section 2 and hold nothing of
// their own; 2 .. 10 the nine effect sections of the main panel; 11 .. 18 the modulation sources 1 .. 8.
namespace LockSections
{
constexpr int numSections = 19;
constexpr int firstEffectSection = 2, lastEffectSection = 10;
constexpr int firstSourceSection = 11, numSources = 8;

// A knob locks with its two modulation companions: X, X + "LFOnum", X + "LFOamount".
juce::StringArray knobEntries (const juce::String& parameterId);

// Source n (1 .. 8): its tree name first, then its switch, frequency knob, rate knob, shape and sync choice.
// Empty for any other n.
juce::StringArray sourceIds (int sourceNumber);

// The IDs of section k, in the order they are appended; empty for 0, 1 and anything outside 0 .. 18.
juce::StringArray sectionIds (int section);

// All nineteen lists, as MainWindow::setupBypassParametersIDs fills them.
std::array<juce::StringArray, numSections> allSectionIds();

// A section counts as locked when the first of its IDs is in the list. A section without IDs is never locked.
bool isLocked (const juce::StringArray& ids, const juce::StringArray& lockList);
std::array<bool, numSections> lockedFlags (const juce::StringArray& lockList);

// A click on a section's mask: when it was locked every occurrence of each of its IDs leaves the list,
// otherwise each ID is appended in order, also when it is there already. Returns the new lock flag.
bool toggle (juce::StringArray& lockList, const juce::StringArray& ids, bool wasLocked);

// The section of a source number, or -1 outside 1 .. 8.
int sectionForSource (int sourceNumber);

// The section of the source the modulation panel shows, from its currentName ("1" .. "8"); -1 when no source
// is shown yet (empty name) or the name is no source number.
int shownSourceSection (const juce::String& currentName);

// The masks shown while Ctrl and Alt are held: sections 2 .. 10, then the shown source's section if any.
std::vector<int> maskSections (const juce::String& currentName);
} // namespace LockSections
