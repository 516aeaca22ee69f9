/*
 * Provides the value box's text label. createForSlider sets up the label's look,
 * createEditorComponent restricts what the editor accepts, and editorShown starts the editor with
 * the shared initialValue.
 */
#include "ui/controls/CustomLabel.h"

using namespace juce;

// One value shared by every label; each editor that opens reads whatever was last stored.
String CustomLabel::initialValue;

CustomLabel* CustomLabel::createForSlider (Slider& slider, float fontHeight)
{
    auto* label = new CustomLabel();
    label->setJustificationType (Justification::centred);
    const auto text = slider.findColour (Slider::textBoxTextColourId);
    label->setColour (Label::textColourId, text);
    label->setColour (Label::textWhenEditingColourId, text);
    label->setColour (Label::outlineWhenEditingColourId, Colours::transparentBlack);
    // Click-through, so mouse gestures reach the slider.
    label->setInterceptsMouseClicks (false, false);
    label->setFont (Font (fontHeight));
    return label;
}

TextEditor* CustomLabel::createEditorComponent()
{
    auto* newEditor = Label::createEditorComponent();
    newEditor->setJustification (Justification::centred);
    newEditor->setColour (TextEditor::backgroundColourId, Colours::transparentBlack);
    // The editor refuses characters outside allowedCharacters and any input beyond
    // maxEditorLength.
    newEditor->setInputRestrictions (maxEditorLength, allowedCharacters);
    newEditor->setIndents (4, 0);
    return newEditor;
}

void CustomLabel::editorShown (TextEditor* shownEditor)
{
    // Typing replaces the value; the pointer would only cover the digits.
    shownEditor->setMouseCursor (MouseCursor::NoCursor);
    shownEditor->clear();
    // Replaces any text the base label put in the editor.
    shownEditor->setText (initialValue, true);
}
