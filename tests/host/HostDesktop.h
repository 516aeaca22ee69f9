#pragma once

// Real input on the X display for the tests that drive a shown editor inside the host: X tools run as
// child processes while the message loop goes on (the host's side of the shown editor lives on it), and
// what the X server says about windows and the keyboard focus. Each wait polls until its condition holds,
// with deadlines long enough for a loaded machine.

#include "HostTestSupport.h"

#include <chrono>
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

// The window that has the X input focus (xdotool's answer), or nothing.
inline std::optional<juce::uint64> focusedWindow()
{
    const auto answer = runXTool ({ "xdotool", "getwindowfocus", "-f" });
    if (! answer)
        return std::nullopt;
    return (juce::uint64) answer->trim().getLargeIntValue();
}
} // namespace orvanel::host::test::desktop
