#pragma once

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "core/ValueTreeHandle.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

namespace uitest
{
// A real plug-in instance whose parameter tree, undo manager and modulation engine the source editors
// work on, with the editor's look-and-feel installed as the main window installs it.
class SourceEditorTest : public ::testing::Test
{
protected:
    EditorLookAndFeel lookAndFeel;
    OrvanelAudioProcessor processor;
    ValueTreeHandler& bridge = *processor.processorObj->valueTreeHandler;
    juce::UndoManager& undo = bridge.undoManager;

    juce::ValueTree sourceTree (int n) { return bridge.apvts.state.getChildWithName ("LFO_" + juce::String (n)); }
    juce::String prop (int n, const char* key) { return sourceTree (n)[key].toString(); }
    void setProp (int n, const char* key, const juce::var& v) { sourceTree (n).setProperty (key, v, nullptr); }
    VRX_LFO& source (int n) { return *bridge.lfoProcessor.getLfo (juce::String (n)); }

    // A press, drag events along the given positions and a release, as the framework delivers them.
    static void dragGesture (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        c.mouseDown (mouseEvent (c, from, button, 1, from));
        auto last = from;
        for (auto p : path)
        {
            c.mouseDrag (mouseEvent (c, p, button, 1, from, true));
            last = p;
        }
        c.mouseUp (mouseEvent (c, last, {}, 1, from, true));
    }

    // Every pixel of a snapshot that differs from the ground lies inside the image (the snapshot is the
    // view's own size), and at least `minimum` of them show the colour.
    static int countColour (const juce::Image& image, juce::Colour colour, int tolerance = 24)
    {
        return countNear (image, image.getBounds(), colour, tolerance);
    }
};
} // namespace uitest
