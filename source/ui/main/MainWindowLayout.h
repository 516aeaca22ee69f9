#pragma once

#include "ui/main/LockSections.h"
#include "ui/main/MainPanelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// Where the main window's children go, and the red lock outlines it draws over them. MainWindow::resized
// and paintOverChildren apply what this computes.
struct MainWindowLayout
{
    // In the window's coordinates unless noted.
    juce::Rectangle<int> presetBar, mainPanel, oscilloscope, lfoPanel, aboutButton, burgerButton;
    juce::Rectangle<int> lfoSelector;  // in lfoPanel's coordinates
    juce::Rectangle<int> infoLine;     // in presetBar's coordinates: laid over the whole bar
    juce::Rectangle<int> title;        // where paint fits "Orvanel Delay", left-justified on one line

    static MainWindowLayout compute (int width);

    // The mask over the shown modulation source, in the window's coordinates.
    juce::Rectangle<int> sourceMask() const { return lfoPanel; }

    // Outline style: a rounded rectangle dashed 2 on 2, stroked 0.8 wide in red.
    static constexpr float outlineCornerSize = 15.0f, outlineDash = 2.0f, outlineThickness = 0.8f;

    // The outlines of the locked sections 2 .. 10 (their rectangles moved into the window) and of the shown
    // source's panel when its section is locked, each 1 pixel inside. Nothing while the About overlay shows.
    // currentName is the modulation panel's shown source ("1" .. "8", empty before the first choice).
    std::vector<juce::Rectangle<int>> lockOutlines (const MainPanelLayout& panel,
                                                    const std::array<bool, LockSections::numSections>& locked,
                                                    const juce::String& currentName, bool aboutVisible) const;

    // The source selector's lock marks: entry i is the lock flag of source i + 1.
    static std::array<bool, LockSections::numSources>
        selectorLockMarks (const std::array<bool, LockSections::numSections>& locked);
};
