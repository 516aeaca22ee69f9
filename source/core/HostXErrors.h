#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvanel
{
// Xlib has one error handler per process, and inside a host it is the host's: GTK hosts end the process on
// any error, also one raised by a request the plug-in made on its own display connection (a window the
// host destroyed while the plug-in still looked at it). Inside a host, the plug-in chains a handler of its
// own in front of the host's: errors on the plug-in's display stop there (and are reported in debug builds),
// errors on any other display go to the handler it replaced. The handler stays for the rest of the process,
// and so does the library that holds it, also when the host removes the last instance. The Standalone and
// plain test programs keep the framework's own handling. Safe to call more than once.
void keepPluginXErrorsFromHost(juce::AudioProcessor::WrapperType wrapper);
} // namespace orvanel
