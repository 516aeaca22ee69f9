#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's seven colours. They are process-wide on purpose: every editor of every instance in the host
// shares them, paint routines read them each time they paint, and only the palette menu writes them (on the
// message thread).
struct Palette
{
    static juce::Colour primaryColour;
    static juce::Colour secondaryColour;
    static juce::Colour textColour;
    static juce::Colour selectionColour;
    static juce::Colour scopeColour;
    static juce::Colour backgroundColour;
    static juce::Colour panelColour;
};
