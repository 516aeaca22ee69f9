#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The pictures of the main panel's image buttons: white silhouettes on a transparent 640 x 640 square, so a
// button can tint or fit them like any image. Only their shape carries meaning.
namespace ButtonImages
{
enum class Symbol
{
    duck,                // a dip (U shape)
    gate,                // a pulse (upside-down U)
    feedbackDuck,        // an arrow to the left joined to a dip
    feedbackGate,        // an arrow to the left joined to a pulse
    modulationSame,      // two parallel arrows up
    modulationOpposite,  // one arrow up, one arrow down
    glide,               // a rising curved arrow
    linear,              // a straight falling line
    exponential,         // a curved falling line
};

constexpr float frameSize = 640.0f;

// The filled outline of a symbol, in the 640 x 640 frame.
juce::Path outline (Symbol);

// A white drawable of the symbol whose bounds are the whole frame, so every picture is placed alike.
std::unique_ptr<juce::Drawable> create (Symbol);
} // namespace ButtonImages
