#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The text of the "Email to Support" mail and its link. The report holds technical facts only: nothing
// that names the user or the machine (login or full names, host name, device IDs, network addresses,
// paths) goes into a mail draft.
namespace SupportReport
{
extern const char* const supportAddress;  // ours, under the reserved .invalid domain until a real one exists

// What the plug-in instance adds to the system facts.
struct Session
{
    juce::String pluginVersion;
    juce::String pluginFormat;  // "VST3", "LV2", "Standalone", ...
    juce::String hostName;      // the host program as the framework recognises it, e.g. "Ardour"
    double sampleRate = 0.0;
    int blockSize = 0;
    float editorScale = 1.0f;
};

Session sessionOf (const juce::AudioProcessor& processor, float editorScale);

juce::String subject();             // "Orvanel Delay Support"
juce::String build (const Session& session);  // the mail body, lines ending in "\r\n"

// mailto:<address>?subject=...&body=... with every reserved character escaped, so "+", "#" and "&" in
// the body reach the mail program as written.
juce::URL mailLink (const juce::String& mailSubject, const juce::String& body);
} // namespace SupportReport
