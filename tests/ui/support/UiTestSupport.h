#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce
{
// One pending message or timer; JUCE's Linux plug-in wrappers drive their loop with it. The plug-in's copy of
// JUCE has no modal loops, so runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace uitest
{
// Runs the message loop until pred() holds or the timeout passes; returns pred().
bool pumpUntil (const std::function<bool()>& pred, int timeoutMs = 2000);

// Runs every message already queued (attachments' async updates, callAsync jobs).
void pumpPending();

// Renders the component offscreen at the given scale and writes it as <name>.png into the build tree's
// snapshot folder, for review. Returns the image for pixel checks.
juce::Image snapshot (juce::Component& c, const juce::String& name, float scale = 1.0f);

// The colour of one pixel of an image, in logical coordinates of a snapshot taken at the given scale.
juce::Colour pixelAt (const juce::Image& image, int x, int y, float scale = 1.0f);

// True when two colours differ by at most tolerance in each channel.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2);

// A mouse event on the main mouse source at a position local to the component.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {},
                             int clicks = 1, juce::Point<float> downPos = {}, bool wasDragged = false);

// A press and release at one point, as the framework delivers a click.
inline void click (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods = {})
{
    c.mouseDown (mouseEvent (c, pos, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1, pos));
    c.mouseUp (mouseEvent (c, pos, mods, 1, pos));
}
} // namespace uitest
