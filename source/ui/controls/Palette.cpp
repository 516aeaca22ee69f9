/*
 * Gives the seven shared colours their starting opaque ARGB values, which hold until something
 * assigns new ones.
 */
#include "ui/controls/Palette.h"

juce::Colour Palette::primaryColour { 0xFFFC373F };
juce::Colour Palette::secondaryColour { 0xFFF5F5F5 };
juce::Colour Palette::textColour { 0xFF2F4F4F };
juce::Colour Palette::selectionColour { 0xFFD3D3D3 };
juce::Colour Palette::scopeColour { 0xFFFC373F };
juce::Colour Palette::backgroundColour { 0xFF292D2F };
juce::Colour Palette::panelColour { 0xFF333739 };
