#include "ui/support/ControlsTestSupport.h"

#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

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

void showOnDesktop (juce::Component& window, int styleFlags)
{
    window.addToDesktop (styleFlags);
    window.setVisible (true);
    // Just past the window's lower right corner: nothing is under the pointer there, and the next event
    // anywhere inside is a real move. (Not above or left of it: the framework ignores a pointer at the
    // screen position (-10, -10), its mark for "off screen".)
    sendToWindow (window, { (float) window.getWidth() + 10.0f, (float) window.getHeight() + 10.0f }, {});
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
void expectRepaintsOnlyOnChange (juce::Component& view, const std::function<bool()>& repaintWhatMoved,
                                 std::initializer_list<RepaintStep> steps, const juce::String& snapshotName)
{
    snapshot (view, snapshotName);
    for (const auto& step : steps)
    {
        step.apply();
        EXPECT_EQ (repaintWhatMoved(), step.repaints) << step.change;
        snapshot (view, snapshotName);   // the repaint asked for
        EXPECT_FALSE (repaintWhatMoved()) << step.change << ": painted now";
    }
}
} // namespace uitest
