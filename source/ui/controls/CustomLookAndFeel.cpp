#include "ui/controls/CustomLookAndFeel.h"

#include "ui/controls/CustomLabel.h"

CustomLookAndFeel::CustomLookAndFeel()
{
    useEmbeddedTypeface (*this, *face);
}

juce::CaretComponent* CustomLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The editor inherits the text colour its label was given, so the caret matches the digits.
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    if (keyFocusOwner != nullptr)
        caret->setColour (juce::CaretComponent::caretColourId, keyFocusOwner->findColour (juce::Label::textColourId, true));
    return caret;
}

juce::Label* CustomLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    return CustomLabel::createForSlider (slider, 14.0f);
}
