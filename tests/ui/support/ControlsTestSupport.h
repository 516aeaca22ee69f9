#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "ui/controls/LookAndFeelCustom.h"
#include "ui/controls/Palette.h"
#include "ui/support/UiTestSupport.h"

namespace uitest
{
// Installs the editor's look-and-feel as the framework default for one test, as the main window does; the
// typeface applies only this way. Puts the previous default back afterwards.
struct EditorLookAndFeel
{
    EditorLookAndFeel() : previous (&juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }
    ~EditorLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (previous); }

    LookAndFeelCustom lookAndFeel;
    juce::LookAndFeel* previous;
};

// Puts the palette back after a test that changes it.
struct PaletteRestorer
{
    juce::Colour primary = Palette::primaryColour, secondary = Palette::secondaryColour,
                 text = Palette::textColour, selection = Palette::selectionColour, scope = Palette::scopeColour,
                 background = Palette::backgroundColour, panel = Palette::panelColour;
    ~PaletteRestorer()
    {
        Palette::primaryColour = primary;
        Palette::secondaryColour = secondary;
        Palette::textColour = text;
        Palette::selectionColour = selection;
        Palette::scopeColour = scope;
        Palette::backgroundColour = background;
        Palette::panelColour = panel;
    }
};

// An opaque panel-coloured ground holding one child at its origin, as the editor's panels hold widgets, so
// snapshots show what a user sees and blended colours can be worked out by hand.
struct Backdrop : juce::Component
{
    explicit Backdrop (juce::Component& child, juce::Colour groundColour = Palette::panelColour)
        : ground (groundColour)
    {
        setOpaque (true);
        addAndMakeVisible (child);
        setSize (child.getWidth(), child.getHeight());
    }
    void paint (juce::Graphics& g) override { g.fillAll (ground); }

    juce::Colour ground;
};

// A component that paints whatever a test gives it, for drawing look-and-feel routines directly.
struct Canvas : juce::Component
{
    Canvas (int w, int h, std::function<void (juce::Graphics&)> drawToUse) : draw (std::move (drawToUse))
    {
        setSize (w, h);
    }
    void paint (juce::Graphics& g) override { draw (g); }

    std::function<void (juce::Graphics&)> draw;
};

// Collects the areas a window asks to have repainted, as its peer would (set it as the window's cached
// image). invalidateAll counts as the whole 820 x 620 window.
struct RepaintLog : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { dirty.add ({ 0, 0, 820, 620 }); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { dirty.add (area); return true; }
    void releaseResources() override {}

    juce::RectangleList<int> dirty;
};

// One change of what a view draws, and whether the view's repaint question must then answer yes.
struct RepaintStep
{
    const char* change;
    std::function<void()> apply;
    bool repaints;
};

// Applies the steps in turn. After each, repaintWhatMoved() must answer as the step says; then a paint
// (a snapshot of `view`, kept under snapshotName) must leave it nothing more to repaint.
void expectRepaintsOnlyOnChange (juce::Component& view, const std::function<bool()>& repaintWhatMoved,
                                 std::initializer_list<RepaintStep> steps, const juce::String& snapshotName);

// How many pixels of the rectangle (logical coordinates) are near the colour.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24,
               float scale = 1.0f);

// True when a real display is there (windows, pointer, keyboard focus).
bool hasDisplay();

// Sends a mouse event to a window's peer, as the windowing system does: the framework then works out
// enter, exit, press and release for every component and mouse listener underneath.
void sendToWindow (juce::Component& window, juce::Point<float> position, juce::ModifierKeys mods = {});

// Puts a component on the desktop as a visible window (by default one that takes no focus from other
// programs) and starts the pointer afresh outside it, no button or key held. The framework keeps the last
// pointer position and buttons across windows: without this, a first event where an earlier test's pointer
// stopped is no move at all, and a button an earlier test left down turns moves into drags.
void showOnDesktop (juce::Component& window, int styleFlags = juce::ComponentPeer::windowIsTemporary);
} // namespace uitest
