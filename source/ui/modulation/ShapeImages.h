#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The pictures of the source strip's shape buttons: 72 x 72 white line drawings on nothing, so the
// buttons show them as silhouettes over their own background.
namespace ShapeImages
{
constexpr float size = 72.0f;

// Index 0 the drawn wavetable (a smooth curve through breakpoints), 1 the random curve (an irregular
// wave), 2 the step sequence (bars). Any other index gives nullptr.
std::unique_ptr<juce::Drawable> create (int shapeIndex);
} // namespace ShapeImages
