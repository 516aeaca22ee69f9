// Undo and Redo keys reach the editor's commands as soon as a typed value or a typed preset name is done,
// with no click in between, in a window like the Standalone's: the editor inside a top-level window that
// takes the keyboard focus itself whenever nothing inside it has it. Keys and the pointer go through the
// window's peer, as the X server delivers them.

#include "core/PluginEditor.h"
#include "core/ProcessorTestSupport.h"
#include "presets/PresetService.h"
#include "support/HostRecorder.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

namespace
{
using Mods = juce::ModifierKeys;

// The Standalone's frame: a desktop window with a title bar around the editor. Like every top-level window
// it wants the keyboard focus, and takes it whenever nothing inside it has it.
struct Frame : juce::DocumentWindow
{
    explicit Frame (const juce::String& name = "Orvanel Delay")
        : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::closeButton, false)
    {
    }
    void closeButtonPressed() override {}

    bool showWithFocus (juce::Point<int> topLeft)
    {
        setTopLeftPosition (topLeft.x, topLeft.y);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
        return takeSystemFocus();
    }

    // As the window manager gives it on a click: asked for until the server says it is there and the
    // framework has heard of it (something in the window has the keyboard focus). A press that came before
    // the framework heard of it would lose its focus to the window's last focused component. On a busy
    // display the window manager may pass the focus around while the window appears, and the framework
    // then misses its arrival (it checks the focus again when the event comes): the window is then given
    // the focus inside as the framework would have.
    bool takeSystemFocus()
    {
        toFront (true);
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            if (uitest::pumpUntil ([this] { return hasSystemFocus() && holdsFocusedComponent(); }, 100))
                return true;
            if (auto* peer = getPeer(); peer != nullptr && ! hasSystemFocus())
                peer->grabFocus();
            else if (attempt >= 5 && ! holdsFocusedComponent())
                grabKeyboardFocus();
        }
        return false;
    }

    bool holdsFocusedComponent()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && (focused == this || isParentOf (focused));
    }

    bool hasSystemFocus() { return getPeer() != nullptr && getPeer()->isFocused(); }
};

// Which of the window's commands were invoked, and how.
struct CommandLog : juce::ApplicationCommandManagerListener
{
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        if (info.invocationMethod == juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress)
            byKey.push_back (info.commandID);
    }
    void applicationCommandListChanged() override {}

    std::vector<int> byKey;
};

template <typename T>
T* findInside (juce::Component& parent, const std::function<bool (T&)>& accept = [] (T&) { return true; })
{
    for (auto* c : parent.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (c); t != nullptr && accept (*t))
            return t;
        if (auto* found = findInside<T> (*c, accept))
            return found;
    }
    return nullptr;
}

class ShortcutsAfterTyping : public ::testing::Test
{
public:
    ShortcutsAfterTyping() { prepare (processor, 48000.0, 256); }

    ~ShortcutsAfterTyping() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (frame != nullptr)
        {
            window().getCommandManager().removeListener (&commands);
            frame->clearContentComponent();
            frame->removeFromDesktop();
        }
        frame.reset();
        editor.reset();
        settle();
    }

    // The editor as the host makes it, in a frame that has the system's keyboard focus.
    bool open()
    {
        editor.reset (processor.createEditor());
        frame = std::make_unique<Frame>();
        frame->setContentNonOwned (editor.get(), true);
        if (! frame->showWithFocus ({ 40, 40 }))
        {
            ADD_FAILURE() << describeFocus();
            return false;
        }
        window().getCommandManager().addListener (&commands);
        uitest::sendToWindow (*frame, { -20.0f, -20.0f });
        settle();
        return true;
    }

    juce::String describeFocus()
    {
        auto* f = juce::Component::getCurrentlyFocusedComponent();
        return juce::String ("focused: ") + (f == nullptr ? "nothing" : typeid (*f).name()) + " " + (f == nullptr ? "" : f->getName())
               + ", system focus " + (frame->hasSystemFocus() ? "yes" : "no") + ", xdotool " + run ({ "xdotool", "getwindowfocus" })
               + " frame " + juce::String ((juce::int64) (juce::pointer_sized_int) frame->getWindowHandle());
    }

    MainWindow& window() { return *dynamic_cast<MainWindow*> (&dynamic_cast<OrvanelAudioProcessorEditor&> (*editor).getMainWindow()); }
    PresetService& presets() { return *processor.processorObj->presetService; }

    static void settle (int ms = 60) { uitest::pumpUntil ([] { return false; }, ms); }

    juce::Point<float> inFrame (juce::Component& c) { return frame->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat()); }

    // The system's pointer too: a value box puts it back where a press began, and the move the X server
    // then reports must not take the pointer away from where the test has it.
    void pointAt (juce::Point<float> at)
    {
        juce::Desktop::setMousePosition (frame->localPointToGlobal (at).roundToInt());
        settle (20);
        uitest::sendToWindow (*frame, at);
        settle (20);
    }

    // Moves the pointer onto the component and clicks it, as a person focuses a value box. The window's
    // arrival of the system focus may reach the framework only after the click, and it then hands the
    // focus to the window: the click is tried again then, at most three times.
    void clickToFocus (juce::Component& c)
    {
        for (int attempt = 0; attempt < 3 && ! c.hasKeyboardFocus (true); ++attempt)
        {
            ASSERT_TRUE (frame->takeSystemFocus());   // the window manager's part of a click
            const auto at = inFrame (c);
            pointAt (at);
            uitest::sendToWindow (*frame, at, Mods (Mods::leftButtonModifier));
            uitest::sendToWindow (*frame, at);
            settle (60);
        }
    }

    // A key as the X server delivers it: the modifiers change first, then the key with its text.
    void key (int code, juce::juce_wchar text, Mods mods = {})
    {
        auto* peer = frame->getPeer();
        ASSERT_NE (peer, nullptr);
        if (mods.isAnyModifierKeyDown())
        {
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleModifierKeysChange();
        }
        peer->handleKeyPress (code, text);
        if (mods.isAnyModifierKeyDown())
        {
            juce::ModifierKeys::currentModifiers = {};
            peer->handleModifierKeysChange();
        }
        settle (20);
    }

    void typeText (const juce::String& text)
    {
        for (auto c : text)
            key ((int) c, c);
    }

    void pressReturn() { key (juce::KeyPress::returnKey, '\r'); settle(); }
    void pressEscape() { key (juce::KeyPress::escapeKey, 0x1b); settle(); }
    void pressBackspace() { key (juce::KeyPress::backspaceKey, 0x08); }
    // Ctrl+Z: X gives the key its unshifted symbol and the control character as text.
    void undoKey() { key ('z', 0x1a, Mods (Mods::ctrlModifier)); settle(); }
    void redoKey() { key ('Z', 0x1a, Mods (Mods::ctrlModifier | Mods::shiftModifier)); settle(); }

    // Another program (xmessage, of the X utilities) takes the system's keyboard focus, as a click into it
    // does; then the frame gets it back (a click on its title bar). Returns false when the display did not
    // pass the focus around.
    bool focusAwayAndBack()
    {
        const auto title = "other-program-" + juce::Uuid().toDashedString();
        juce::ChildProcess other;
        if (! other.start (juce::StringArray { "xmessage", "-geometry", "+900+700", "-title", title, "Another program" }))
            return false;
        const auto id = windowNamed (title);
        bool passed = id.isNotEmpty();
        if (passed)
        {
            // Asked again until it holds: the window may not be mapped yet when it is first found.
            passed = uitest::pumpUntil ([&]
            {
                run ({ "xdotool", "windowfocus", id });
                return run ({ "xdotool", "getwindowfocus" }).trim() == id;
            }, 5000);
            settle (300);
            // The editor does not take the keys back from another program.
            EXPECT_EQ (run ({ "xdotool", "getwindowfocus" }).trim(), id);
            EXPECT_FALSE (frame->hasSystemFocus());
        }
        // Back before the other window goes: a focus query naming a window that is gone is an X error, which
        // ends a program without the framework's error handler (this one).
        passed = frame->takeSystemFocus() && passed;
        other.kill();
        settle();
        return passed;
    }

    // The X window of that title, as xdotool finds it; empty when none appears within 5 s. (xdotool gives
    // up on a search when a window goes while it looks, so it is asked again.)
    static juce::String windowNamed (const juce::String& title)
    {
        juce::String id;
        uitest::pumpUntil ([&]
        {
            id = run ({ "xdotool", "search", "--name", title }).trim();
            return id.isNotEmpty() && id.containsOnly ("0123456789");
        }, 5000);
        return id.containsOnly ("0123456789") ? id : juce::String();
    }

    static juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess p;
        return p.start (command) ? p.readAllProcessOutput() : juce::String();
    }

    float plain (const juce::String& id) { return plainOf (processor, id); }

    // "Add New" from the preset menu, and the dialog it opens.
    juce::FileChooserDialogBox* openSaveDialog()
    {
        auto* menuBox = findInside<juce::ComboBox> (window().presetBar);
        if (menuBox == nullptr)
            return nullptr;
        for (juce::PopupMenu::MenuItemIterator it (*menuBox->getRootMenu()); it.next();)
            if (it.getItem().text == "Add New" && it.getItem().action != nullptr)
            {
                auto action = it.getItem().action;
                action();
                break;
            }
        juce::FileChooserDialogBox* dialog = nullptr;
        uitest::pumpUntil ([&] { return (dialog = findInside<juce::FileChooserDialogBox> (*frame)) != nullptr && dialog->isShowing(); }, 3000);
        settle();
        return dialog;
    }

    // The text field inside the dialog that has the keyboard focus, if one has.
    static juce::TextEditor* focusedField (juce::FileChooserDialogBox& dialog)
    {
        auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        return field != nullptr && dialog.isParentOf (field) ? field : nullptr;
    }

    static juce::Button* saveButton (juce::FileChooserDialogBox& dialog)
    {
        return findInside<juce::TextButton> (dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
    }

    juce::StringArray presetFiles()
    {
        juce::StringArray names;
        for (const auto& f : presets().userFolder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }

    // After the keys, each command ran once, Undo first: the keys reached them.
    void expectUndoAndRedoKeysReachTheCommands()
    {
        commands.byKey.clear();
        undoKey();
        redoKey();
        EXPECT_EQ (commands.byKey, (std::vector<int> { MainWindow::undoCommand, MainWindow::redoCommand }));
    }

    maintest::ScopedHome home;
    uitest::PaletteRestorer palette;
    OrvanelAudioProcessor processor;
    HostRecorder host { processor };
    CommandLog commands;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<Frame> frame;
};

enum class Ending
{
    returnKey,
    escapeKey,
    focusAway   // the system window loses the keys (another program) and gets them back
};

struct TypedValue
{
    const char* box;        // "value": the knob's box over its name; "amount": its modulation amount box
    const char* parameter;  // the knob's parameter
    const char* typed;
    Ending ending;
    float afterEdit;        // the parameter's plain value once the edit ended
    float afterUndo;        // ... after Ctrl+Z; Ctrl+Shift+Z brings afterEdit back
};
} // namespace

// A value typed into a knob's value box or an amount box: once the edit ends (Return, Escape, or the focus
// gone to another program and back), Ctrl+Z takes back the latest step and Ctrl+Shift+Z brings it again,
// with no click after the typing. Escape keeps the value, so the latest step is the row before's, typed into
// the same box. The amount rows have source 3 assigned by the host (no undo step).
TEST_F (ShortcutsAfterTyping, UndoAndRedoKeysWorkRightAfterATypedValue)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "keys go through the window's peer";

    const TypedValue cases[] {
        { "value", "InputGain", "12", Ending::returnKey, 12.0f, 0.0f },        // dB, default 0
        { "value", "HighPassFreq", "500", Ending::returnKey, 500.0f, 10.0f },  // Hz, default 10
        { "value", "Feedback", "1.5", Ending::returnKey, 1.5f, 0.5f },         // default 0.5
        { "value", "Feedback", "1.9", Ending::escapeKey, 1.5f, 0.5f },
        { "value", "OutputGain", "-6", Ending::focusAway, -6.0f, 0.0f },       // dB, default 0
        { "amount", "InputGain", "60", Ending::returnKey, 60.0f, 25.0f },      // %, default 25
        { "amount", "DryWet", "-40", Ending::returnKey, -40.0f, 25.0f },
        { "amount", "DryWet", "80", Ending::escapeKey, -40.0f, 25.0f },
        { "amount", "Feedback", "75", Ending::focusAway, 75.0f, 25.0f },
    };

    ASSERT_TRUE (open());
    for (const auto& c : cases)
    {
        const bool amount = juce::String (c.box) == "amount";
        SCOPED_TRACE (juce::String (c.box) + " box of " + c.parameter + ", typed " + c.typed);
        if (amount)
            host.hostSets (*bridgeOf (processor).apvts.getParameter (juce::String (c.parameter) + "LFOnum"), 3.0f);
        settle();
        const juce::String id = juce::String (c.parameter) + (amount ? "LFOamount" : "");

        auto& panel = *window().mainPanel.knobFor (c.parameter);
        pointAt (inFrame (panel));
        juce::Slider& box = amount ? static_cast<juce::Slider&> (*panel.amountBox) : *panel.numberBox;
        ASSERT_TRUE (box.isShowing());
        clickToFocus (box);
        ASSERT_TRUE (box.hasKeyboardFocus (true)) << describeFocus();
        typeText (c.typed);
        ASSERT_TRUE (box.hasKeyboardFocus (true)) << "the box's text entry has the keys";

        if (c.ending == Ending::returnKey)
            pressReturn();
        else if (c.ending == Ending::escapeKey)
            pressEscape();
        else
            ASSERT_TRUE (focusAwayAndBack());
        EXPECT_NEAR (plain (id), c.afterEdit, 1e-3f);

        undoKey();
        EXPECT_NEAR (plain (id), c.afterUndo, 1e-3f);
        redoKey();
        EXPECT_NEAR (plain (id), c.afterEdit, 1e-3f);
    }
}

// "Add New": the dialog opens with the name field holding the keys and its whole name selected, so typing
// replaces it and Return saves the name the field shows; right after, Ctrl+Z and Ctrl+Shift+Z reach the
// editor's commands.
TEST_F (ShortcutsAfterTyping, ANameTypedInTheSaveDialogIsWrittenAndTheKeysThenReachUndo)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "keys go through the window's peer";

    struct Case
    {
        const char* typed;      // typed over the selected name the dialog opens with
        const char* written;    // the file that must appear in "User"
    };
    const Case cases[] {
        { "Pad", "Pad.brv" },
        { "Soft Keys 2", "Soft Keys 2.brv" },
        { "", "Untitled.brv" },   // nothing typed: the name the field shows
    };

    ASSERT_TRUE (open());
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        auto* dialog = openSaveDialog();
        ASSERT_NE (dialog, nullptr);
        auto* field = focusedField (*dialog);
        EXPECT_NE (field, nullptr) << "the name field has the keys";
        if (field != nullptr)
        {
            EXPECT_EQ (field->getText(), "Untitled");
            EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, 8));
        }

        typeText (c.typed);
        pressReturn();
        expected.add (c.written);
        expected.sort (true);
        ASSERT_TRUE (uitest::pumpUntil ([&] { return presetFiles() == expected; }, 3000)) << presetFiles().joinIntoString (", ");
        EXPECT_EQ (presets().getCurrentPresetPath(), presets().userFolder.getChildFile (c.written).getFullPathName());
        EXPECT_EQ (findInside<juce::FileChooserDialogBox> (*frame), nullptr) << "the dialog is closed";

        expectUndoAndRedoKeysReachTheCommands();
    }
}

// A name that shows nothing is never saved: with the field emptied or holding only spaces the Save button is
// disabled and Return writes nothing, and the dialog stays open with the field still taking the keys. Escape
// closes it without a file, and Undo and Redo then reach their commands.
TEST_F (ShortcutsAfterTyping, TheSaveDialogTakesNoBlankName)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "keys go through the window's peer";

    ASSERT_TRUE (open());
    auto* dialog = openSaveDialog();
    ASSERT_NE (dialog, nullptr);
    auto* field = focusedField (*dialog);
    ASSERT_NE (field, nullptr) << "the name field has the keys";
    ASSERT_NE (saveButton (*dialog), nullptr);
    EXPECT_TRUE (saveButton (*dialog)->isEnabled());

    // What the person sees: the dialog over the editor, the name field's whole text selected.
    const auto image = uitest::snapshot (*dialog, "preset-save-dialog-name-selected");
    const auto fieldArea = dialog->getLocalArea (field, field->getLocalBounds());
    // The selection is painted over the field's ground (as drawn at its empty right end) behind the name:
    // at least a 30 x 10 block of it, and none of it on the empty right half.
    const auto ground = uitest::pixelAt (image, fieldArea.getRight() - 4, fieldArea.getCentreY());
    const auto selected = ground.overlaidWith (field->findColour (juce::TextEditor::highlightColourId));
    EXPECT_FALSE (uitest::near (selected, ground, 12));
    EXPECT_GT (uitest::countNear (image, fieldArea.withWidth (fieldArea.getWidth() / 2), selected, 6), 300);
    EXPECT_EQ (uitest::countNear (image, fieldArea.withTrimmedLeft (fieldArea.getWidth() / 2), selected, 6), 0);

    struct Case
    {
        const char* what;
        std::function<void()> keys;
    };
    const Case cases[] {
        { "the name deleted", [this] { pressBackspace(); } },
        { "three spaces typed over the name", [this] { key ('a', 0x01, Mods (Mods::ctrlModifier)); typeText ("   "); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.keys();
        EXPECT_FALSE (field->getText().containsNonWhitespaceChars()) << field->getText();
        EXPECT_FALSE (saveButton (*dialog)->isEnabled());
        pressReturn();
        settle (200);
        EXPECT_TRUE (presetFiles().isEmpty()) << presetFiles().joinIntoString (", ");
        EXPECT_TRUE (dialog->isShowing());
        EXPECT_TRUE (field->hasKeyboardFocus (false));
    }

    uitest::snapshot (*dialog, "preset-save-dialog-blank-name");
    pressEscape();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return findInside<juce::FileChooserDialogBox> (*frame) == nullptr; }, 3000));
    EXPECT_TRUE (presetFiles().isEmpty());
    expectUndoAndRedoKeysReachTheCommands();
}
