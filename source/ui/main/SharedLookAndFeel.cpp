/*
 * Installs the shared look-and-feel as the default when built, and clears it when the last holder
 * goes.
 */
#include "ui/main/SharedLookAndFeel.h"

SharedLookAndFeel::SharedLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&get());
}

SharedLookAndFeel::~SharedLookAndFeel()
{
    // A count of one means this is the last holder; the second test leaves alone a default that
    // something else has set.
    if (shared.getReferenceCount() == 1 && &juce::LookAndFeel::getDefaultLookAndFeel() == &get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
