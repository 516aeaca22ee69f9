#pragma once

#include "ui/controls/ComboBoxWrapper.h"

// The selector strip with picture buttons; the owner gives each button its images.
class ComboBoxWrapperImage : public ComboBoxWrapper
{
public:
    ComboBoxWrapperImage (juce::ComboBox* box, int radioGroupId, juce::String name = {})
        : ComboBoxWrapper (box, radioGroupId, name)
    {
        removeAllItemButtons();
        if (box == nullptr)
            return;
        // Toggle states follow at the box's next change (its owner attaches it to a parameter afterwards).
        for (int i = 0; i < box->getNumItems(); ++i)
            addItemButton (std::make_unique<juce::DrawableButton> (box->getItemText (i),
                                                                    juce::DrawableButton::ImageOnButtonBackground));
    }

    juce::DrawableButton* getImageButton (int index) const noexcept
    {
        return dynamic_cast<juce::DrawableButton*> (getButton (index));
    }
};
