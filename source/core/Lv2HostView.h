#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What an LV2 host shows of a parameter is only what the plug-in told it. The framework's LV2 wrapper
// hands every parameter to the host as a property and tells the host of a value (a patch:Set from the
// next run()) when the processor's listeners hear of it; it does not answer the host's patch:Get, and a
// host starts from no value at all (Ardour shows 0 and, in a Touch pass, writes that 0 back). A parameter
// that never changed, or that a restore or a preset left as it was, would never reach the host.
//
// So in an LV2 the plug-in tells the host every parameter's value where the host cannot have followed:
// once the wrapper listens (the wrapper prepares the processor while it instantiates it) and after every
// replacement of the whole state (restore, preset, "Initialize"), whether or not a value changed. Telling
// is not changing: the value stays, and the parameters' own listeners take an unchanged value as nothing.
// A VST3 host takes such a message for an edit of the plug-in's own, so other formats are left alone.
namespace Lv2HostView
{
// Whether `processor` runs inside the LV2 wrapper.
bool applies (const juce::AudioProcessor& processor) noexcept;

// Tells the host of every parameter's current value. Any thread but the audio thread.
void tellAll (juce::AudioProcessor& processor);
} // namespace Lv2HostView
