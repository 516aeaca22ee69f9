// Typing into the built plug-in's editor inside a host, with real pointer clicks and key presses (xdotool)
// on the X display under a window manager: a preset name typed into "Add New" names the file, a value
// typed into a knob's value box reaches the parameter, and once the edit is over the host's window gets
// its own keys again. The host's window (tools/host) records the keys that reach the host.

#include "HostDesktop.h"

#include "host/HostWindow.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace orvanel::host::test
{
namespace
{
using namespace desktop;

class HostTyping : public ::testing::TestWithParam<PluginKind>
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display: the editor cannot be shown";
        if (! xdotool ({ "getmouselocation" }))
            GTEST_SKIP() << "no xdotool: no input can reach the editor";

        plugin = loadBuilt (GetParam(), 48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        plugin->prepareToPlay (48000.0, 256);
        handOver();
    }

    void TearDown() override
    {
        closeEditor();
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void processSilentBlock()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(),
                                                     plugin->getTotalNumOutputChannels()), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
    }

    // An LV2 hands its values to the host with the next processed block.
    void handOver()
    {
        processSilentBlock();
        pumpMessages (50);
    }

    // Hands blocks over and runs the loop until `condition` holds (a bound for what never comes).
    bool handOverUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition() && std::chrono::steady_clock::now() < end)
        {
            processSilentBlock();
            pumpMessages (20);
        }
        return condition();
    }

    // Returns once the window holds still on the display and the plug-in's own window inside it is mapped
    // at the editor's place (see showAndSettle).
    void showEditor()
    {
        editor.reset (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostEditorWindow> (windowTitle, *editor);
        showAndSettle (*window, windowTitle, *editor, origin, [this] { return pluginWindowIsViewable(); });
    }

    void closeEditor()
    {
        if (window != nullptr)
        {
            window->setVisible (false);
            window.reset();
        }
        editor.reset();
        pumpMessages (200);
    }

    // Keeps the plug-in's window, for the focus and menu queries.
    bool pluginWindowIsViewable()
    {
        const auto id = foreignWindowInside (window.get());
        if (! id)
            return false;
        pluginWindowId = *id;
        return coversEditor (*id, *editor);
    }

    // A window of the plug-in's own connection directly on the screen (a menu it opened).
    std::optional<juce::uint64> pluginMenuWindow()
    {
        const auto children = runXTool ({ "xwininfo", "-root", "-children" });
        if (! children || pluginWindowId == 0)
            return std::nullopt;
        for (const auto& [id, line] : listedWindows (*children))
            if (clientOf (id) == clientOf (pluginWindowId))
                if (const auto g = geometryOf (id); g && g->viewable && g->bounds.getHeight() > 40)
                    return id;
        return std::nullopt;
    }

    // The place of the plug-in's menu once it is open and holds still, or nothing within `timeoutMs`.
    std::optional<juce::Rectangle<int>> openMenuPlace (int timeoutMs)
    {
        std::optional<juce::uint64> menu;
        if (! pumpMessagesUntil ([&] { return (menu = pluginMenuWindow()).has_value(); }, timeoutMs))
            return std::nullopt;
        return settledPlaceOf (*menu, 10000);
    }

    // The preset bar's name opens its menu. A press that reaches the plug-in before its loop is ready for it
    // is lost as a person's would be: the name is clicked again, at most three times.
    std::optional<juce::Rectangle<int>> openPresetMenu()
    {
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! click ({ 410, 28 }))
                return std::nullopt;
            if (const auto place = openMenuPlace (10000))
                return place;
            std::printf ("[          ] click %d on the preset name opened no menu\n", attempt);
        }
        return std::nullopt;
    }

    // A click on the host window's title bar: the window manager brings the window to the front and gives
    // it the keyboard.
    bool clickTitle()
    {
        const auto top = window->getContentComponent()->getScreenPosition();
        return clickAt ({ top.x + 140, top.y - 12 });
    }

    // Waits until the X server says the focus is inside the host's window (its own or the plug-in's).
    bool takeFocus()
    {
        return clickTitle() && waitForFocusIn (window.get());
    }

    // A place in the editor's 820 x 620 layout, on the screen.
    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return origin + inEditor; }

    // A person's click in the editor: the pointer comes to the place, rests there, presses and releases.
    bool click (juce::Point<int> at)
    {
        return clickAt (onScreen (at));
    }

    // Types as a person does a moment after the click: each key held for a few hundredths of a second.
    bool type (const juce::String& text)
    {
        return xdotool ({ "sleep", "0.3", "type", "--delay", "60", text });
    }

    bool key (const char* name)
    {
        return xdotool ({ "key", name });
    }

    // The keys the host's window has received so far, for messages.
    juce::String hostKeys() const
    {
        return window != nullptr ? window->keysReceived().joinIntoString (" ") : juce::String();
    }

    // Knob panels: a panel's value box replaces its name strip while the pointer is over the panel.
    static constexpr juce::Point<int> feedbackPanel { 50, 318 }, feedbackValueBox { 50, 282 };
    static constexpr juce::Point<int> dryWetPanel { 348, 318 }, dryWetValueBox { 348, 282 };

    bool xFocusIsInThePlugin()
    {
        const auto focused = focusedWindow();
        return focused && pluginWindowId != 0 && clientOf (*focused) == clientOf (pluginWindowId);
    }

    // A click on the host's strip above the editor: the host's window takes the keyboard from the plug-in.
    // Waits until the X server says so. A value box puts the pointer back where it was pressed when it
    // handles the release, which on a loaded machine can come after the pointer has left for the strip:
    // the click then lands on the value box again, and the strip is clicked again, at most three times.
    bool clickHostStrip()
    {
        const auto at = window->strip().getScreenBounds().getCentre();
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! clickAt (at))
                return false;
            if (pumpMessagesUntil ([this] { return ! xFocusIsInThePlugin(); }, 10000))
                return true;
            std::printf ("[          ] click %d on the host's strip left the keyboard with the plug-in\n", attempt);
        }
        return false;
    }

    // The host holds the keyboard on a window of its own outside the plug-in's, where keys reach it wherever
    // the pointer is (a window that holds the plug-in's would pass them on to the plug-in's window while the
    // pointer is over it).
    bool hostHoldsTheKeyboard()
    {
        const auto focused = focusedWindow();
        auto* peer = window != nullptr ? window->getPeer() : nullptr;
        if (! focused || peer == nullptr || pluginWindowId == 0)
            return false;
        const auto hostWindow = (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle();
        if (clientOf (*focused) != clientOf (hostWindow))
            return false;
        for (auto w = parentOf (pluginWindowId); w; w = parentOf (*w))
            if (*w == *focused)
                return false;
        return true;
    }

    // Shows the panel's value box (the pointer over the panel) and clicks it. The box clicked before puts
    // the pointer back where it was pressed, and on a loaded machine that can come after the pointer has
    // moved on: the press then goes to that box, and the pointer ends up there once it lets go. Then that
    // box's edit is left with Escape (its value stays) and the click is made again, at most three times.
    bool clickValueBox (juce::Point<int> panel, juce::Point<int> box)
    {
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! movePointerTo (onScreen (panel)) || ! click (box))
                return false;
            if (pumpMessagesUntil ([&] { return pointerStaysAt (onScreen (box)); }, 5000))
                return true;
            std::printf ("[          ] click %d on the value box at %d, %d went to another box\n", attempt, box.x,
                         box.y);
            if (! key ("Escape"))
                return false;
        }
        return false;
    }

    // A person who worked in the editor before (a click on DryWet's value box), then in the host (its strip
    // above the editor), types 1.5 into Feedback's value box and confirms with Enter; Feedback (0 .. 2) then stands at
    // 0.75 and DryWet where it was.
    void typeFeedback()
    {
        auto* feedback = findParameter (*plugin, "Feedback");
        auto* dryWet = findParameter (*plugin, "DryWet");
        ASSERT_NE (feedback, nullptr);
        ASSERT_NE (dryWet, nullptr);
        ASSERT_NEAR (feedback->getValue(), 0.25f, 1.0e-6f) << "Feedback starts at its default, 0.5 of 0 .. 2";
        const auto dryWetBefore = dryWet->getValue();

        ASSERT_TRUE (clickValueBox (dryWetPanel, dryWetValueBox)) << "the click on DryWet's value box went elsewhere";
        ASSERT_TRUE (clickHostStrip()) << "the host's window never took the keyboard from the plug-in";

        ASSERT_TRUE (clickValueBox (feedbackPanel, feedbackValueBox))
            << "the click on Feedback's value box kept going to another box";
        ASSERT_TRUE (type ("1.5"));
        ASSERT_TRUE (key ("Return"));
        EXPECT_TRUE (handOverUntil ([&] { return std::abs (feedback->getValue() - 0.75f) < 1.0e-4f; }))
            << kindName (GetParam()) << ": the typed 1.5 did not reach Feedback (" << feedback->getValue() * 2.0f
            << "; DryWet " << dryWetBefore << " -> " << dryWet->getValue() << "); keys the host got instead: " << hostKeys();
        EXPECT_EQ (dryWet->getValue(), dryWetBefore) << "the typed keys changed DryWet, clicked before";
    }

    // The save dialog's name field.
    static constexpr juce::Point<int> nameField { 420, 494 };

    static constexpr const char* windowTitle = "Orvanel Delay";
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostEditorWindow> window;
    juce::Point<int> origin;
    juce::uint64 pluginWindowId = 0;
};

// "Add New" from the preset bar's menu opens the save dialog with "Untitled" in its name field; the name
// the person types there instead names the file.
TEST_P (HostTyping, AddNewSavesThePresetUnderTheTypedName)
{
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                .getChildFile ("Brellvane Audio/Orvanel/User");
    ASSERT_TRUE (userFolder.getParentDirectory().createDirectory().wasOk());
    userFolder.deleteRecursively (false);

    ASSERT_NO_FATAL_FAILURE (showEditor());
    ASSERT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";

    // "Add New" is the first entry of the preset menu. It makes the user folder, then shows the dialog (in
    // the editor, its name field with the keyboard) in the same call. A click on it that did nothing (the
    // menu not yet following the pointer) is made again on the menu still open, or on the menu opened again
    // when it closed, at most three times.
    bool addNewRan = false;
    for (int attempt = 1; attempt <= 3 && ! addNewRan; ++attempt)
    {
        auto menu = openMenuPlace (0);
        if (! menu)
            menu = openPresetMenu();
        ASSERT_TRUE (menu.has_value()) << "the preset menu never opened";
        ASSERT_TRUE (clickAt ({ menu->getCentreX(), menu->getY() + 20 }));
        addNewRan = pumpMessagesUntil ([&] { return userFolder.isDirectory(); }, 15000);
        if (! addNewRan)
            std::printf ("[          ] click %d on \"Add New\" did nothing\n", attempt);
    }
    ASSERT_TRUE (addNewRan) << "\"Add New\" never ran";

    ASSERT_TRUE (click (nameField));
    ASSERT_TRUE (type ("Night Drive"));
    ASSERT_TRUE (key ("Return"));

    const auto typed = userFolder.getChildFile ("Night Drive.brv");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return typed.existsAsFile(); }, 20000))
        << kindName (GetParam()) << ": no preset named as typed; the user folder holds: "
        << [&]
           {
               juce::StringArray names;
               for (const auto& f : userFolder.findChildFiles (juce::File::findFiles, false))
                   names.add (f.getFileName());
               return names.joinIntoString (", ");
           }()
        << "; keys the host got: " << hostKeys();
}

TEST_P (HostTyping, AValueTypedIntoAKnobsValueBoxReachesTheParameter)
{
    ASSERT_NO_FATAL_FAILURE (showEditor());
    ASSERT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";
    typeFeedback();
}

// Once the typed value is in, the host's window has the keyboard again: a key pressed then is the host's
// (a DAW's space starts its transport).
TEST_P (HostTyping, TheHostGetsItsKeysBackWhenTheEditEnds)
{
    ASSERT_NO_FATAL_FAILURE (showEditor());
    ASSERT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";
    ASSERT_NO_FATAL_FAILURE (typeFeedback());

    // The edit ends with the Enter; the host holds the keyboard again a moment later.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return hostHoldsTheKeyboard(); }, 20000))
        << kindName (GetParam()) << ": the host never held the keyboard again after the edit";
    const int before = window->keysReceived().size();
    ASSERT_TRUE (key ("space"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return window->keysReceived().size() > before; }, 20000))
        << kindName (GetParam()) << ": the space after the edit never reached the host; it got: " << hostKeys();
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostTyping, ::testing::Values (PluginKind::vst3, PluginKind::lv2),
                          [] (const ::testing::TestParamInfo<PluginKind>& p) { return std::string (kindName (p.param)); });
} // namespace
} // namespace orvanel::host::test
