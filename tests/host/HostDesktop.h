#pragma once

// Real input on the X display for the tests that drive a shown editor inside the host: X tools run as
// child processes while the message loop goes on (the host's side of the shown editor lives on it), and
// what the X server says about windows and the keyboard focus. Each wait polls until its condition holds,
// with deadlines long enough for a loaded machine.

#include "HostTestSupport.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace orvanel::host::test::desktop
{
// Runs an X tool; nothing when it failed, what it printed otherwise. A bound for a hung tool, not a pace.
inline std::optional<juce::String> runXTool (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (process.isRunning())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            process.kill();
            return std::nullopt;
        }
        pumpMessages (2);
    }
    if (process.getExitCode() != 0)
        return std::nullopt;
    return process.readAllProcessOutput();
}

inline bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    return runXTool (command).has_value();
}

// X window ids are a client's base with its own bits below; Xvfb gives each client 21 bits (its default
// resource-id mask), so the bits above tell which connection made a window.
inline juce::uint64 clientOf (juce::uint64 windowId)
{
    return windowId >> 21;
}

// The window ids `xwininfo` lists in a tree or children listing, each with the line it came from.
inline juce::Array<std::pair<juce::uint64, juce::String>> listedWindows (const juce::String& listing)
{
    juce::Array<std::pair<juce::uint64, juce::String>> result;
    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        const auto text = line.trim();
        if (! text.startsWith ("0x"))
            continue;
        const auto id = (juce::uint64) text.upToFirstOccurrenceOf (" ", false, false).getHexValue64();
        if (id != 0)
            result.add ({ id, text });
    }
    return result;
}

struct WindowGeometry
{
    juce::Rectangle<int> bounds;   // on the screen
    bool viewable = false;
};

inline std::optional<WindowGeometry> geometryOf (juce::uint64 window)
{
    const auto info = runXTool ({ "xwininfo", "-id", juce::String (window) });
    if (! info)
        return std::nullopt;
    const auto field = [&info] (const char* name)
    {
        return info->fromFirstOccurrenceOf (name, false, false).trim().getIntValue();
    };
    return WindowGeometry { { field ("Absolute upper-left X:"), field ("Absolute upper-left Y:"), field ("Width:"),
                              field ("Height:") },
                            info->contains ("IsViewable") };
}

// The window's parent, or nothing when it is the root window or gone.
inline std::optional<juce::uint64> parentOf (juce::uint64 window)
{
    const auto info = runXTool ({ "xwininfo", "-children", "-id", juce::String (window) });
    if (! info || ! info->contains ("Parent window id:"))
        return std::nullopt;
    const auto parent = (juce::uint64) info->fromFirstOccurrenceOf ("Parent window id:", false, false).trim()
                            .upToFirstOccurrenceOf (" ", false, false).getHexValue64();
    if (parent == 0 || info->fromFirstOccurrenceOf ("Parent window id:", false, false).contains ("(the root window)"))
        return std::nullopt;
    return parent;
}

// The first window inside `window`'s own X window that another connection (the plug-in's) made.
inline std::optional<juce::uint64> foreignWindowInside (const juce::Component* window)
{
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (peer == nullptr)
        return std::nullopt;
    const auto hostWindow = (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto tree = runXTool ({ "xwininfo", "-tree", "-id", juce::String (hostWindow) });
    if (! tree)
        return std::nullopt;
    for (const auto& [id, line] : listedWindows (*tree))
        if (clientOf (id) != clientOf (hostWindow))
            return id;
    return std::nullopt;
}

// The window is mapped at `editor`'s place and at least of its size: before that (on a loaded machine the
// plug-in's own loop may lag well behind) a press meant for the editor lands on the host's window.
inline bool coversEditor (juce::uint64 window, const juce::Component& editor)
{
    const auto g = geometryOf (window);
    return g && g->viewable && g->bounds.getPosition() == editor.getScreenPosition()
           && g->bounds.getWidth() >= editor.getWidth() && g->bounds.getHeight() >= editor.getHeight();
}

// Shows `window` (titled `title`) in the display's lower right corner, away from where other tests' windows
// open, and returns once it is on the display, `editor` holds still where the window manager put it (that
// place then in `origin`: the pointer positions are taken from there) and `pluginWindowReady` holds: input
// sent before the plug-in's own window is mapped lands on the host's window and is lost. Fails the test when
// a wait runs out.
inline void showAndSettle (juce::Component& window, const char* title, const juce::Component& editor,
                           juce::Point<int>& origin, const std::function<bool()>& pluginWindowReady)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    window.setTopLeftPosition (juce::jmax (area.getX(), area.getRight() - window.getWidth() - 20),
                               juce::jmax (area.getY(), area.getBottom() - window.getHeight() - 20));
    window.setVisible (true);
    window.toFront (true);
    ASSERT_TRUE (xdotool ({ "search", "--sync", "--onlyvisible", "--name", juce::String ("^") + title + "$" }))
        << "the editor's window never became visible on the display";
    // Where the window manager's moves have settled: the same place over a tenth of a second.
    const auto settled = [&editor]
    {
        const auto before = editor.getScreenPosition();
        pumpMessages (100);
        return editor.getScreenPosition() == before;
    };
    ASSERT_TRUE (pumpMessagesUntil (settled, 30000)) << "the editor's window kept moving";
    origin = editor.getScreenPosition();
    ASSERT_TRUE (pumpMessagesUntil (pluginWindowReady, 30000))
        << "the plug-in's own window inside the host's never became visible";
}

// Waits until the X server says the keyboard focus is inside `window` (its own X window or the plug-in's
// inside it).
inline bool waitForFocusIn (const juce::Component* window)
{
    return pumpMessagesUntil ([window]
                              {
                                  auto* peer = window != nullptr ? window->getPeer() : nullptr;
                                  return peer != nullptr && peer->isFocused();
                              },
                              30000);
}

// The X input focus stays on one window for a fifth of a second: a press into the plug-in's window moves
// the focus there a little later, and keys sent meanwhile would reach the window it leaves.
inline bool keyboardFocusSettled()
{
    return pumpMessagesUntil ([]
                              {
                                  const auto before = runXTool ({ "xdotool", "getwindowfocus" });
                                  pumpMessages (200);
                                  const auto after = runXTool ({ "xdotool", "getwindowfocus" });
                                  return before && after && *before == *after;
                              },
                              30000);
}

// Where the X server has the pointer now.
inline std::optional<juce::Point<int>> pointerPosition()
{
    const auto answer = runXTool ({ "xdotool", "getmouselocation", "--shell" });
    if (! answer)
        return std::nullopt;
    const auto field = [&answer] (const char* name)
    {
        return answer->fromFirstOccurrenceOf (name, false, false).upToFirstOccurrenceOf ("\n", false, false)
            .trim().getIntValue();
    };
    return juce::Point<int> { field ("X="), field ("Y=") };
}

// The pointer is at `at` and nothing moves it away for half a second. A plug-in's window may move the
// pointer itself (a value box puts it back where it was pressed), and on a loaded machine it does so late.
inline bool pointerStaysAt (juce::Point<int> at)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
    do
    {
        if (pointerPosition() != at)
            return false;
        pumpMessages (50);
    } while (std::chrono::steady_clock::now() < end);
    return pointerPosition() == at;
}

// Moves the pointer to `at` (on the screen) and returns once it rests there; when something moved it away
// meanwhile, it is moved there again, at most three times.
inline bool movePointerTo (juce::Point<int> at)
{
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        if (! xdotool ({ "mousemove", juce::String (at.x), juce::String (at.y) }))
            return false;
        if (pumpMessagesUntil ([at] { return pointerPosition() == at; }, 10000) && pointerStaysAt (at))
            return true;
        std::printf ("[          ] the pointer did not stay at %d, %d (move %d)\n", at.x, at.y, attempt);
    }
    return false;
}

// A person's click at `at` (on the screen): the pointer comes to the place and rests there, then the button
// is pressed and released.
inline bool clickAt (juce::Point<int> at)
{
    return movePointerTo (at) && xdotool ({ "mousedown", "1", "sleep", "0.05", "mouseup", "1" });
}

// The window's place on the screen once it holds still (the same over a fifth of a second), or nothing
// when it is not viewable within the bound.
inline std::optional<juce::Rectangle<int>> settledPlaceOf (juce::uint64 window, int timeoutMs = 30000)
{
    std::optional<juce::Rectangle<int>> place;
    pumpMessagesUntil ([&]
                       {
                           const auto before = geometryOf (window);
                           pumpMessages (200);
                           const auto after = geometryOf (window);
                           if (before && after && before->viewable && after->viewable
                               && before->bounds == after->bounds)
                               place = after->bounds;
                           return place.has_value();
                       },
                       timeoutMs);
    return place;
}

// The window that has the X input focus (xdotool's answer), or nothing.
inline std::optional<juce::uint64> focusedWindow()
{
    const auto answer = runXTool ({ "xdotool", "getwindowfocus", "-f" });
    if (! answer)
        return std::nullopt;
    return (juce::uint64) answer->trim().getLargeIntValue();
}
} // namespace orvanel::host::test::desktop
