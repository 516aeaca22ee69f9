#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows the items of a combo box as a strip of radio buttons. The box keeps the items, the selection and the
// parameter attachment (it is not a child of the strip); a click selects through the box, and the box's
// selection lights the strip, so both always agree.
class ComboBoxWrapper : public juce::Component, private juce::ComboBox::Listener
{
public:
    // The name is for the owner's bookkeeping only.
    ComboBoxWrapper (juce::ComboBox* box, int radioGroupId, juce::String name = {});
    ~ComboBoxWrapper() override;

    void resized() override;

    // Lights the button of the box's selected item. The box reports its own changes; a selection made on it
    // without a change message (an editor showing a stored value) needs this call.
    void showSelection();

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::Button* getButton (int index) const noexcept { return buttons[index]; }

    // Room taken from the strip's width and height when sizing its items; set before layout.
    float marginX = 20.0f, marginY = 20.0f;

    // Item size for a strip of n items: a row when wider than high, else a column; square items are 36 x 36.
    static juce::Point<float> itemSize (float w, float h, int n, float marginX, float marginY);

protected:
    // Adds a button as the strip's next item: visible, toggling, in the strip's radio group, selecting
    // its item through the box when clicked.
    void addItemButton (std::unique_ptr<juce::Button> button);
    void removeAllItemButtons();

    juce::ComboBox* getComboBox() const noexcept { return comboBox.getComponent(); }
    juce::OwnedArray<juce::Button> buttons;

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void selectFromButton (juce::Button* clicked);

    juce::Component::SafePointer<juce::ComboBox> comboBox;
    int radioGroup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxWrapper)
};
