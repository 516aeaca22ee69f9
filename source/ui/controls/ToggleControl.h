#pragma once

#include "ui/controls/IconButton.h"

// An on/off icon: grey when off, the given colour when on; each click flips it.
class ToggleControl : public IconButton
{
public:
    static constexpr juce::uint32 offColour = 0xFF979797;

    ToggleControl (const Icon& iconToUse, float scale, juce::Colour onColourToUse)
        : IconButton (iconToUse, scale, scale, juce::Colour (offColour))
    {
        setClickingTogglesState (true);
        setOnColour (onColourToUse);
    }

    ~ToggleControl() override
    {
        // Owners tag toggles with properties (parameter IDs); drop them before the button goes.
        getProperties().clear();
    }
};
