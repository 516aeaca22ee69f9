/*
 * Mirrors a combo box as a strip of toggling radio buttons. Button index i stands for item id i +
 * 1. A click sets that id on the box, and the box's change message comes back through
 * comboBoxChanged to showSelection, which lights the matching button. The box is held through a
 * SafePointer, so it may be deleted before the strip. Layout sizes the items with itemSize and
 * places them with a wrapping, centred FlexBox.
 */
#include "ui/controls/ComboBoxWrapper.h"

ComboBoxWrapper::ComboBoxWrapper (juce::ComboBox* box, int radioGroupId, juce::String name)
    : juce::Component (name), comboBox (box), radioGroup (radioGroupId)
{
    // With a null box, release builds leave the strip empty and never listen.
    jassert (box != nullptr);
    if (box == nullptr)
        return;

    for (int i = 0; i < box->getNumItems(); ++i)
        addItemButton (std::make_unique<juce::TextButton> (box->getItemText (i)));

    // Lights the current selection before listening, so the strip starts in step with the box.
    comboBoxChanged (box);
    box->addListener (this);
}

ComboBoxWrapper::~ComboBoxWrapper()
{
    // The box may go first when its owner declares it after the strip.
    if (auto* box = getComboBox())
        box->removeListener (this);
    // Deletes the owned buttons.
    buttons.clear();
}

void ComboBoxWrapper::addItemButton (std::unique_ptr<juce::Button> button)
{
    auto* b = buttons.add (std::move (button));
    b->setClickingTogglesState (true);
    b->setRadioGroupId (radioGroup, juce::dontSendNotification);
    // Capturing b is valid because buttons owns it until removeAllItemButtons or destruction.
    b->onClick = [this, b] { selectFromButton (b); };
    addAndMakeVisible (b);
}

void ComboBoxWrapper::removeAllItemButtons()
{
    // Detaches each button from the component before the array deletes it.
    for (auto* b : buttons)
        removeChildComponent (b);
    buttons.clear();
}

void ComboBoxWrapper::selectFromButton (juce::Button* clicked)
{
    // The radio group has lit the clicked button already. The box's change arrives on the next message-loop
    // turn, for its attachment and for comboBoxChanged alike.
    if (auto* box = getComboBox())
        box->setSelectedId (buttons.indexOf (clicked) + 1);
}

void ComboBoxWrapper::comboBoxChanged (juce::ComboBox* box)
{
    // Changes from any other box are ignored.
    if (box != nullptr && box == getComboBox())
        showSelection();
}

void ComboBoxWrapper::showSelection()
{
    auto* box = getComboBox();
    if (box == nullptr)
        return;

    // Clears every button first, so a selection with no matching button leaves none lit.
    for (auto* b : buttons)
        b->setToggleState (false, juce::dontSendNotification);

    const int selected = box->getSelectedId();
    // Id 0 (nothing selected) or an id above the button count lights nothing; id 3 lights
    // buttons[2].
    if (selected >= 1 && selected <= buttons.size())
        buttons[selected - 1]->setToggleState (true, juce::dontSendNotification);
}

juce::Point<float> ComboBoxWrapper::itemSize (float w, float h, int n, float mx, float my)
{
    // No items gives a zero size.
    if (n <= 0)
        return {};
    // Example: w = 300, h = 60, n = 4 and margins of 20 give (280 / 4, 40) = (70, 40). With w =
    // 100, h = 60 and n = 2 the result is (40, 40), which is square and so becomes 36 x 36.
    juce::Point<float> size = w > h ? juce::Point<float> ((w - mx) / (float) n, h - my)
                                    : juce::Point<float> (w - mx, (h - my) / (float) n);
    if (size.x == size.y)
        size = { 36.0f, 36.0f };
    return size;
}

void ComboBoxWrapper::resized()
{
    const int w = getWidth(), h = getHeight(), n = buttons.size();
    // An empty or zero-sized strip keeps its previous layout.
    if (w < 1 || h < 1 || n == 0)
        return;

    const auto size = itemSize ((float) w, (float) h, n, marginX, marginY);

    juce::FlexBox flex;
    flex.flexDirection = w > h ? juce::FlexBox::Direction::row : juce::FlexBox::Direction::column;
    flex.flexWrap = juce::FlexBox::Wrap::wrap;
    flex.alignContent = juce::FlexBox::AlignContent::center;
    flex.alignItems = juce::FlexBox::AlignItems::center;
    flex.justifyContent = juce::FlexBox::JustifyContent::center;
    for (auto* b : buttons)
        flex.items.add (juce::FlexItem (size.x, size.y, *b).withFlex (0.0f, 1.0f));
    flex.performLayout (juce::Rectangle<int> (w, h));
}
