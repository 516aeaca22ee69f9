/*
 * Keeps a value box in a fixed range with a default, a suffix and a fixed number of decimals, and
 * with hideWhenDone removes it from view once an edit ends. Every value change runs finishEdit,
 * which leaves the box alone while a drag is under way and otherwise drops the focus and hides.
 * buttonHeld, set around the base mouse handlers, and the desktop's mouse sources decide what
 * counts as a drag.
 */
#include "ui/controls/NumberBoxComplex.h"

#include "core/NumberText.h"

#include <iomanip>
#include <sstream>

using namespace juce;

NumberBoxComplex::NumberBoxComplex (const String& name, float minimumToUse, float maximumToUse,
                                    float defaultToUse, const String& suffix, int decimalsToUse,
                                    bool hideWhenDoneToUse, bool)
    : minimum (minimumToUse), maximum (maximumToUse), defaultValue (defaultToUse),
      hideWhenDone (hideWhenDoneToUse), decimals (decimalsToUse)
{
    setOpaque (false);
    setMouseCursor (MouseCursor::UpDownResizeCursor);
    setSliderSnapsToMousePosition (false);
    setRange (minimum, maximum, 1.0);
    setValue (defaultValue, dontSendNotification);   // the starting value is shown, never sent
    setDoubleClickReturnValue (true, defaultValue);
    if (getTextValueSuffix() != suffix)
        setTextValueSuffix (suffix);
    setNumDecimalPlacesToDisplay (0);
    onValueChange = [this] { finishEdit(); };
    setName (name);
}

String NumberBoxComplex::getTextFromValue (double v)
{
    std::ostringstream text;
    // A negative decimals count prints as zero decimals; 3.14159 with decimals 2 and suffix " %"
    // shows "3.14 %".
    text << std::fixed << std::setprecision (jmax (decimals, 0)) << v;
    return NumberText::withoutNegativeZero (String (text.str())) + getTextValueSuffix();
}

void NumberBoxComplex::focusLost (FocusChangeType cause)
{
    // Focus moved by keyboard or code leaves the box shown.
    if (cause == focusChangedByMouseClick && hideWhenDone)
        setVisible (false);
}

void NumberBoxComplex::mouseDown (const MouseEvent& e)
{
    // Set before the base handler runs, so a change it reports already counts as a drag.
    buttonHeld = true;
    NumberBox::mouseDown (e);
}

void NumberBoxComplex::mouseUp (const MouseEvent& e)
{
    NumberBox::mouseUp (e);
    buttonHeld = false;
}

bool NumberBoxComplex::isBeingDragged() const
{
    if (buttonHeld)
        return true;
    // A drag over this box from any mouse source counts, even while buttonHeld is false.
    for (auto& source : Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == this && source.isDragging())
            return true;
    return false;
}

void NumberBoxComplex::finishEdit()
{
    // A drag keeps the box; a typed value (or any other change) ends the edit.
    if (isBeingDragged())
        return;
    // Giving focus away is not a mouse-click change, so focusLost hides nothing here.
    giveAwayKeyboardFocus();
    if (hideWhenDone)
        setVisible (false);
}
