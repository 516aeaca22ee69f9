/*
 * Drives NumberBox and NumberBoxComplex without a real mouse. BoxDrag sends synthetic press, drag
 * and release events straight to the box's handlers. editorOf finds the text editor held open by a
 * Label child of the slider, and typeInto opens that editor with a key press and appends text. The
 * tests cover the velocity-drag defaults and fine control with Ctrl, which keys open typed entry
 * and what the editor keeps, committing a typed value, the corner marks shown on focus, and when a
 * NumberBoxComplex built with its last flag true hides itself. Tests that need real focus or
 * pointer movement skip when uitest::hasDisplay is false.
 */
#include "ui/controls/CustomLabel.h"
#include "ui/controls/NumberBox.h"
#include "ui/controls/NumberBoxComplex.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

using juce::Colour;

namespace
{
// A value box as the editor places one, with the drag helpers the framework's mouse dispatch would use.
struct BoxDrag
{
    explicit BoxDrag (NumberBox& b) : box (b) {}

    // Stores the press point, so every later drag and release event reports the same mouse-down
    // position.
    void press (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        down = at;
        box.mouseDown (uitest::mouseEvent (box, at, withButton (mods), 1, down, false));
    }
    void moveTo (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        // Adds the left button, as for the press.
        box.mouseDrag (uitest::mouseEvent (box, at, withButton (mods), 1, down, true));
    }
    void release (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        // Release passes the modifiers as given, without adding the left button.
        box.mouseUp (uitest::mouseEvent (box, at, mods, 1, down, true));
    }

    static juce::ModifierKeys withButton (juce::ModifierKeys mods)
    {
        return mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    }

    NumberBox& box;
    juce::Point<float> down;
};

// Returns the editor of the first Label child only; null when the slider has no Label child or
// that label has no editor open.
juce::TextEditor* editorOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getCurrentTextEditor();
    return nullptr;
}

// Presses the key that opens the editor, then types the rest into it. Returns the editor (null if none).
juce::TextEditor* typeInto (NumberBox& box, char key, const char* rest)
{
    // A key the box does not take returns null before any editor lookup.
    if (! box.keyPressed (juce::KeyPress (key, 0, (juce::juce_wchar) key)))
        return nullptr;
    auto* editor = editorOf (box);
    if (editor != nullptr)
    {
        // The editor already holds the opening key, so the caret is moved past it and rest is
        // appended: '4' then "2.5" gives "42.5".
        editor->moveCaretToEnd();
        editor->insertTextAtCaret (rest);
    }
    return editor;
}
} // namespace

//==============================================================================
// The framework's velocity drag moves the proportion by 0.2 x sensitivity x (1 + sin (pi x (1.5 + min (0.5,
// offset + (d - threshold) / 200)))) for a move of d pixels. For d = 100 the sine term is sin (2 pi) = 0, so
// a 100 px move gives 0.2 x 0.1 = 0.02 of the 0..100 range (2.0) and, with Ctrl, 0.2 x 0.005 (0.1).
struct DragCase
{
    const char* name;
    float dy;
    juce::ModifierKeys mods;
    // Expected value after the drag from the default 50, e.g. 50 + 2.0 for a 100 px move up.
    double expected;
};

// Named by its case (the struct has padding bytes that the default printer would read).
void PrintTo (const DragCase& c, std::ostream* os) { *os << c.name; }

class NumberBoxDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P (NumberBoxDrag, VelocityDragWithFineControl)
{
    const auto& c = GetParam();
    NumberBox box;
    box.setSize (60, 20);
    // Guards the starting point from which every expected value is computed.
    ASSERT_EQ (box.getValue(), 50.0);

    BoxDrag drag (box);
    drag.press ({ 30.0f, 10.0f }, c.mods);
    drag.moveTo ({ 30.0f, 10.0f }, c.mods);     // no movement yet: only picks the drag speed
    drag.moveTo ({ 30.0f, 10.0f + c.dy }, c.mods);
    drag.release ({ 30.0f, 10.0f + c.dy }, c.mods);
    EXPECT_NEAR (box.getValue(), c.expected, 1.0e-9) << c.name;
}

// A negative dy is upward and raises the value: 50 + 2.0 = 52, and with Ctrl 50 + 0.1 = 50.1.
INSTANTIATE_TEST_SUITE_P (
    Moves, NumberBoxDrag,
    ::testing::Values (DragCase { "up", -100.0f, {}, 52.0 },
                       DragCase { "down", 100.0f, {}, 48.0 },
                       DragCase { "upWithCtrl", -100.0f, juce::ModifierKeys::ctrlModifier, 50.1 },
                       DragCase { "downWithCtrl", 100.0f, juce::ModifierKeys::ctrlModifier, 49.9 }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (NumberBox, StartsAsAVelocityBoxWithDefaultFifty)
{
    NumberBox box;
    EXPECT_TRUE (box.getVelocityBasedMode());
    // No key can swap the velocity mode, so the Ctrl cases stay in velocity mode.
    EXPECT_FALSE (box.getVelocityModeIsSwappable());
    EXPECT_DOUBLE_EQ (box.getVelocitySensitivity(), 0.1);
    EXPECT_EQ (box.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (box.getVelocityOffset(), 0.09);
    EXPECT_EQ (box.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (box.getDoubleClickReturnValue(), 50.0);
    EXPECT_TRUE (box.getWantsKeyboardFocus());
    // An interval of 0.01 lets typed values such as 42.5 land exactly.
    EXPECT_EQ (box.getInterval(), 0.01);
}

TEST (NumberBox, DigitOrMinusOpensTheEditorWithThatKey)
{
    NumberBox box;
    box.setSize (60, 20);
    for (auto key : { '7', '-' })
    {
        // keyPressed returns true when it takes the key, and the editor it opens holds just that
        // character.
        EXPECT_TRUE (box.keyPressed (juce::KeyPress (key, 0, (juce::juce_wchar) key)));
        auto* editor = editorOf (box);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), juce::String::charToString ((juce::juce_wchar) key));
        // Passing true discards the editor's text, so the value stays 50 and the next key starts
        // with no editor open.
        box.hideTextBox (true);
    }
}

TEST (NumberBox, OtherKeysAreLeftAlone)
{
    NumberBox box;
    box.setSize (60, 20);
    for (auto key : { juce::KeyPress ('a', 0, 'a'), juce::KeyPress (juce::KeyPress::upKey),
                      juce::KeyPress (juce::KeyPress::downKey), juce::KeyPress ('+', 0, '+') })
    {
        // None of these keys steps or edits the value, the arrow keys and '+' included.
        EXPECT_FALSE (box.keyPressed (key)) << key.getTextDescription();
        EXPECT_EQ (editorOf (box), nullptr);
        EXPECT_EQ (box.getValue(), 50.0);
    }
}

struct EntryCase
{
    // Text typed after the opening '1'.
    const char* typed;
    // Text the editor holds afterwards.
    const char* kept;
};

class NumberBoxEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P (NumberBoxEntry, AtMostFiveCharactersOfNumberText)
{
    NumberBox box;
    box.setSize (60, 20);
    auto* editor = typeInto (box, '1', GetParam().typed);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), juce::String (GetParam().kept));
}

// "23456" keeps only the first four characters after '1', a five-character limit; letters, 'e' and
// '+' are dropped, while '-' and '.' are kept wherever they fall, as "1-0." shows.
INSTANTIATE_TEST_SUITE_P (Typing, NumberBoxEntry,
                          ::testing::Values (EntryCase { "2.5", "12.5" }, EntryCase { "23456", "12345" },
                                             EntryCase { "a2b", "12" }, EntryCase { "-0.", "1-0." },
                                             EntryCase { "e+3", "13" }));

TEST (NumberBox, TypedValueIsCommitted)
{
    NumberBox box;
    box.setSize (60, 20);
    ASSERT_NE (typeInto (box, '4', "2.5"), nullptr);
    // Passing false keeps the editor's text and commits it as the value.
    box.hideTextBox (false);
    EXPECT_DOUBLE_EQ (box.getValue(), 42.5);
}

//==============================================================================
TEST (NumberBox, NoFocusNoCornerMarks)
{
    NumberBox box;
    // A red outline and white text, so any stray outline shows as red against the black backdrop.
    box.setColour (juce::Slider::textBoxOutlineColourId, Colour (0xFFFF0000));
    box.setColour (juce::Slider::textBoxTextColourId, Colour (0xFFFFFFFF));
    box.setSize (60, 20);
    uitest::Backdrop ground (box, Colour (0xFF000000));
    auto image = uitest::snapshot (ground, "number-box-unfocused", 2.0f);
    // Tolerance 60 at scale 2 over the whole box: without focus, not one pixel may be near the
    // outline colour.
    EXPECT_EQ (uitest::countNear (image, { 0, 0, 60, 20 }, Colour (0xFFFF0000), 60, 2.0f), 0);
    // Corners free of text: nothing at all there.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 1, 1, 2.0f), Colour (0xFF000000), 0));
}

TEST (NumberBox, FocusedBoxMarksItsCorners)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "keyboard focus needs a window";

    NumberBox box;
    box.setColour (juce::Slider::textBoxOutlineColourId, Colour (0xFFFF0000));
    box.setBounds (20, 20, 60, 20);
    uitest::Backdrop window (box, Colour (0xFF000000));
    window.setSize (100, 60);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    window.toFront (true);
    // Focus may hold only once the window is on screen, so the grab is retried while events are
    // pumped until it takes.
    ASSERT_TRUE (uitest::pumpUntil ([&]
    {
        box.grabKeyboardFocus();
        return box.hasKeyboardFocus (true);
    }));
    auto image = uitest::snapshot (window, "number-box-focused", 2.0f);
    // L = 0.15 x 20 = 3, stroke 1.5 centred on the edges (0.75 px of it inside the box): a red L at each
    // corner, nothing beyond 3 px. Corner pixels of the box at scale 2: x 40 and 159, y 40 and 79.
    for (auto corner : { juce::Point<int> (40, 40), juce::Point<int> (159, 40), juce::Point<int> (159, 79),
                         juce::Point<int> (40, 79) })
        EXPECT_TRUE (uitest::near (image.getPixelAt (corner.x, corner.y), Colour (0xFFFF0000), 40))
            << corner.toString();
    // The strip from x 25 to 75 along the top edge lies between the two corner marks, which end at
    // 23 and 77, so it must hold no red.
    EXPECT_EQ (uitest::countNear (image, { 25, 18, 50, 4 }, Colour (0xFFFF0000), 60, 2.0f), 0);
}

TEST (NumberBox, PointerIsPutBackAfterADrag)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "moving the pointer needs a display";

    NumberBox box;
    box.setSize (60, 20);
    box.addToDesktop (0);
    box.setTopLeftPosition (100, 100);
    box.setVisible (true);
    BoxDrag drag (box);
    drag.press ({ 30.0f, 10.0f });
    drag.moveTo ({ 30.0f, 60.0f });
    drag.release ({ 30.0f, 60.0f });
    // After the drag the pointer is expected back at the press point (30, 10), in screen
    // coordinates.
    EXPECT_EQ (juce::Desktop::getMousePosition(), box.localPointToGlobal (juce::Point<int> (30, 10)));
}

//==============================================================================
class AmountBoxHiding : public ::testing::Test
{
protected:
    AmountBoxHiding()
    {
        box.setSize (60, 20);
        // Delivers the queued notification before the box is shown, so none is left pending when a
        // test starts.
        uitest::pumpPending();   // the construction value's notification
        box.setVisible (true);
    }

    // The last argument true asks the box to hide itself; StaysWhenNotAskedToHide builds one with
    // false.
    NumberBoxComplex box { "AmountLfo", 0.0f, 100.0f, 50.0f, " %", 2, true };
};

TEST_F (AmountBoxHiding, CommittingATypedValueHidesIt)
{
    ASSERT_NE (typeInto (box, '3', ""), nullptr);
    box.hideTextBox (false);
    // '3' with nothing appended commits 3.
    EXPECT_EQ (box.getValue(), 3.0);
    EXPECT_FALSE (box.isVisible());
}

TEST_F (AmountBoxHiding, DraggingKeepsIt)
{
    BoxDrag drag (box);
    drag.press ({ 30.0f, 10.0f });
    drag.moveTo ({ 30.0f, 10.0f });
    drag.moveTo ({ 30.0f, -90.0f });
    // A 100 px move up adds 2 to 50, as in the NumberBox drag cases, and the value changes during
    // the drag, before release.
    EXPECT_EQ (box.getValue(), 52.0);
    drag.release ({ 30.0f, -90.0f });
    EXPECT_TRUE (box.isVisible());
}

TEST_F (AmountBoxHiding, ClickElsewhereHidesItOtherFocusChangesDoNot)
{
    // Only a focus loss by mouse click hides the box; tab and direct focus changes leave it
    // visible.
    box.focusLost (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (box.isVisible());
    box.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (box.isVisible());
    box.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (box.isVisible());
}

TEST (NumberBoxComplex, StaysWhenNotAskedToHide)
{
    NumberBoxComplex steps ("NumSteps", 2.0f, 64.0f, 8.0f, {}, 0, false);
    steps.setSize (60, 20);
    steps.setVisible (true);
    uitest::pumpPending();
    // With the flag false, neither a synchronous value change nor a mouse-click focus loss hides
    // the box.
    steps.setValue (12.0, juce::sendNotificationSync);
    steps.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (steps.isVisible());
}

TEST (NumberBoxComplex, Snapshot)
{
    uitest::EditorLookAndFeel editor;
    NumberBoxComplex amount ("AmountLfo", -100.0f, 100.0f, -12.5f, " %", 2, true);
    amount.setRange (-100.0, 100.0, 0.01);
    // dontSendNotification shows -12.5 without a change notification.
    amount.setValue (-12.5, juce::dontSendNotification);
    amount.setColour (juce::Slider::textBoxTextColourId, Palette::secondaryColour);
    amount.setSize (70, 18);
    uitest::Backdrop ground (amount);
    auto image = uitest::snapshot (ground, "amount-box", 3.0f);
    // Tolerance 0 at (1, 1): the corner shows the panel colour unchanged.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 1, 1, 3.0f), Palette::panelColour, 0));
    // More than 20 pixels near the secondary colour means the text was drawn.
    EXPECT_GT (uitest::countNear (image, { 0, 0, 70, 18 }, Palette::secondaryColour, 40, 3.0f), 20);
}
