#pragma once

#include <juce_core/juce_core.h>

// Where the editor's links lead. All under the maker's own domain; the mail address is in SupportReport.
namespace Links
{
inline const juce::String websiteHost { "brellvane-audio.invalid" };

inline juce::URL website() { return juce::URL ("https://" + websiteHost + "/"); }
inline juce::URL userGuide() { return juce::URL ("https://" + websiteHost + "/orvanel-delay/user-guide"); }
inline juce::URL videos() { return juce::URL ("https://" + websiteHost + "/videos"); }
} // namespace Links
