#include "ui/support/ControlsTestSupport.h"

#include "ui/support/UiTestSupport.h"

namespace uitest
{
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance, float scale)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (pixelAt (image, x, y, scale), colour, tolerance))
                ++count;
    return count;
}

void sendToWindow (juce::Component& window, juce::Point<float> position, juce::ModifierKeys mods)
{
    // The platform layer publishes the keyboard modifiers before it hands the event over.
    juce::ModifierKeys::currentModifiers = mods;
    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace uitest
