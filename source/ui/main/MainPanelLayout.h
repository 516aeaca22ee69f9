#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <vector>

// Where everything on the main panel goes, as plain rectangles. MainPanel::resized only copies these onto its
// children, and MainPanel::paint draws the section panels and connector lines from them.
//
// Controls are named by the ID of the parameter they are bound to: the 23 knobs ("Del1" ... "Release"), the
// 12 buttons ("OverdriverLimit", "StereoMode", "PitchNoteMIDI" the MIDI note toggle, "DuckGate", "GateFbk",
// "DuckLinExp", "Cross", "Glide", "DelayMod", "Triplet", "Dotted", "Percentage"), "DelayChooser" the
// delay-mode strip and "MidiTrans" the transpose box. The three displays without a parameter go by their
// member names: "meters", "levelLed" and "modIndicator".
struct MainPanelLayout
{
    static constexpr int numSections = 11;  // 0, 1, 2 share one place: the free, synced and pitched delay sets
    static constexpr int height = 305;      // the main window gives the panel this height

    std::array<juce::Rectangle<int>, numSections> sections;
    std::map<juce::String, juce::Rectangle<int>> controls;

    // The bounds of a control; an empty rectangle for a name the panel does not have.
    juce::Rectangle<int> operator[] (const juce::String& controlId) const;

    // The controls laid out in a row in section k, left to right (the strip in the middle of 0, 1 and 2).
    static juce::StringArray rowControls (int section);

    // The sections drawn as rounded panels (0 and 1 lie under 2).
    static constexpr std::array<int, 9> paintedSections { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    static constexpr float panelCornerSize = 15.0f;

    // Every section and control for a panel of the given width.
    static MainPanelLayout compute (int width);
};

// The thin lines that tie the delay-mode strip to its neighbours: the Pitch knob to the MIDI note toggle (and,
// with MIDI input on, to the transpose box above it) in Pitch mode, the "%" button to Var/Del2 in Free mode.
struct MainPanelConnectors
{
    static constexpr float dotSize = 4.0f;  // dots are filled ellipses in 4 x 4 squares
    static constexpr float lineThickness = 1.0f;

    std::vector<juce::Line<float>> lines;
    std::vector<juce::Point<float>> dots;  // top-left corners

    // toggleVisible: Pitch mode; toggleOn: the MIDI note toggle is on; percentageVisible: Free mode.
    static MainPanelConnectors compute (const MainPanelLayout& layout, bool toggleVisible, bool toggleOn,
                                        bool percentageVisible);
};
