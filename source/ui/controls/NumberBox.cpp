#include "ui/controls/NumberBox.h"

#include "ui/controls/CustomLabel.h"

using namespace juce;

namespace
{
// The modifier set stays the framework's; no key swaps the drag mode.
constexpr auto dragModeKeys = ModifierKeys::ctrlAltCommandModifiers;
} // namespace

NumberBox::NumberBox (bool)
{
    setLookAndFeel (&lookAndFeel);
    setColour (Slider::trackColourId, Colours::transparentBlack);
    setSliderStyle (Slider::LinearBarVertical);
    setTextBoxIsEditable (true);
    setVelocityBasedMode (true);
    useStartingDragParameters();
    setRange (0.0, 100.0, 0.01);
    // No change message: a box bound to a parameter would hand its starting 50 to the parameter whenever
    // the message arrived before the attachment had shown the parameter's own value.
    setValue (50.0, dontSendNotification);
    setDoubleClickReturnValue (true, 50.0);
    setWantsKeyboardFocus (true);
    onValueChange = [this]
    {
        const double v = getValue();
        setNumDecimalPlacesToDisplay (v < 10.0 ? 2 : (v < 100.0 ? 1 : 0));
    };
}

NumberBox::~NumberBox()
{
    // The text box must not outlive the look-and-feel that made it without being told.
    setLookAndFeel (nullptr);
}

void NumberBox::useStartingDragParameters()
{
    setVelocityModeParameters (dragSensitivity, 1, 0.09, false, dragModeKeys);
}

void NumberBox::mouseEnter (const MouseEvent&)
{
    setMouseCursor (MouseCursor::UpDownResizeCursor);
}

void NumberBox::mouseDown (const MouseEvent& e)
{
    Slider::mouseDown (e);
    setMouseCursor (MouseCursor::UpDownResizeCursor);
}

void NumberBox::mouseDrag (const MouseEvent& e)
{
    if (isEnabled())
        Slider::mouseDrag (e);

    // Set for the next drag event, so pressing or releasing Ctrl mid-drag takes effect at once.
    setVelocityModeParameters (e.mods.isCtrlDown() ? fineDragSensitivity : dragSensitivity, 1, 0.1, false,
                               dragModeKeys);
}

void NumberBox::mouseUp (const MouseEvent& e)
{
    Slider::mouseUp (e);

    // The drag hid the pointer and let it wander; bring it back where the press was. Without a display
    // (offscreen rendering, tests) there is no pointer to move.
    if (Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        Desktop::setMousePosition (e.getMouseDownScreenPosition());

    setMouseCursor (MouseCursor::NormalCursor);
}

void NumberBox::paint (Graphics& g)
{
    // No bar: the text box shows the value; only the focus marks are drawn here.
    if (! drawFocusCorners || ! hasKeyboardFocus (true))
        return;

    const auto b = getLocalBounds().toFloat();
    const float len = 0.15f * jmin (b.getWidth(), b.getHeight());

    Path marks;
    auto corner = [&marks, len] (Point<float> p, float dx, float dy)
    {
        marks.startNewSubPath (p.translated (dx * len, 0.0f));
        marks.lineTo (p);
        marks.lineTo (p.translated (0.0f, dy * len));
    };
    corner (b.getTopLeft(), 1.0f, 1.0f);
    corner (b.getTopRight(), -1.0f, 1.0f);
    corner (b.getBottomRight(), -1.0f, -1.0f);
    corner (b.getBottomLeft(), 1.0f, -1.0f);

    g.setColour (findColour (Slider::textBoxOutlineColourId));
    g.strokePath (marks, PathStrokeType (0.5f * len, PathStrokeType::mitered, PathStrokeType::butt));
}

bool NumberBox::keyPressed (const KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == '-' || (code >= '0' && code <= '9'))
    {
        const juce_wchar typed = key.getTextCharacter();
        CustomLabel::initialValue = String::charToString (typed != 0 ? typed : (juce_wchar) code);
        showTextBox();
        return true;
    }
    // Arrow keys and the rest do not change the value.
    return false;
}
