#pragma once

#include <initializer_list>
#include <memory>

#include "ui/controls/ComboBoxWrapper.h"

// The source editors' law and mode selectors: a combo box that is never shown, holding the items
// (ids 1, 2, ..., texts translated), and the strip of buttons that shows them.
namespace ChoiceStrip
{
// placeholder: the box's text while nothing is selected, if it needs one.
inline void fill (juce::ComboBox& box, std::initializer_list<const char*> items, const char* placeholder = nullptr)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centred);
    if (placeholder != nullptr)
    {
        box.setTextWhenNothingSelected (TRANS (placeholder));
        box.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    }
    int id = 0;
    for (auto* item : items)
        box.addItem (TRANS (item), ++id);
}

inline std::unique_ptr<ComboBoxWrapper> makeStrip (juce::ComboBox& box, int radioGroup)
{
    auto strip = std::make_unique<ComboBoxWrapper> (&box, radioGroup, juce::String());
    strip->marginX = 0.0f;
    strip->marginY = 0.0f;
    return strip;
}
} // namespace ChoiceStrip
