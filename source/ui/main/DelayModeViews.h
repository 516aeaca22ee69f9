#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Which delay controls the main panel shows in each delay mode, and how the synced Delay knob is divided.
// MainPanel::setDelayModeUI, setTempoModeUI and the "%" button's handler apply what these compute.
namespace DelayModeViews
{
// The delay-mode chooser's selected item index.
enum class DelayMode
{
    none = -1,  // nothing selected yet
    free = 0,
    sync = 1,
    pitch = 2,
};

DelayMode modeForIndex (int selectedItemIndex);  // anything outside 0..2 is none

// The mode-dependent controls, by the ID of their parameter, in the order the panel sets them.
inline const char* const controlIds[] = { "PitchNoteMIDI", "MidiTrans", "Del1",    "Del2",    "Delay",     "Var",
                                          "Pitch",         "VarPitch",  "Triplet", "Dotted", "Percentage" };

struct DelayControlsView
{
    bool midiNoteToggle = false, transposeBox = false;
    bool del1 = false, del2 = false, delay = false, var = false, pitch = false, varPitch = false;
    bool triplet = false, dotted = false, percentage = false;

    juce::String del1Label;         // set without notification; empty: the label stays as it is
    bool updateTempoMode = false;   // Sync: setTempoModeUI follows, after the Delay knob is shown

    // Visibility by parameter ID (one of controlIds); false for any other ID.
    bool shows (const juce::String& controlId) const;
};

// What setDelayModeUI shows. percentageOn and midiNoteOn are the states of the "%" button and the MIDI note
// toggle.
DelayControlsView delayModeView (int selectedItemIndex, bool percentageOn, bool midiNoteOn);

// The "%" button's click in Free mode: Del2 or Var in the second place, and Del1's label.
struct VariationView
{
    bool del2 = false, var = false;
    juce::String del1Label;
};

// Nothing outside Free mode: the click changes no visibility there.
std::optional<VariationView> variationViewForClick (int selectedItemIndex, bool percentageOn);

//==============================================================================
// The Delay knob in Sync mode: 0..20 split into note values whose list depends on Triplet and Dotted.
struct TempoModeView
{
    int mode = 0;           // triplet + 2 * dotted
    juce::String suffix;    // CustomSlider's display mode: "simple", "triplet", "dotted" or "dot_trip"
    int steps = 8;
    float interval = 2.5f;  // 20 / steps in single precision; the knob's range is 0..20 with this interval

    static constexpr double rangeStart = 0.0, rangeEnd = 20.0;
};

// From the raw values of the "Triplet" and "Dotted" parameters.
TempoModeView tempoModeView (float tripletRaw, float dottedRaw);

// The knob's value moved onto the view's grid, as the knob itself snaps it.
double snapToGrid (double value, const TempoModeView& view);

// What the "Delay" parameter is set to after a tempo-mode change: the knob's value rounded to two decimals
// through its text, so parameter and knob show the same number.
double delayParameterValue (double knobValue);
} // namespace DelayModeViews
