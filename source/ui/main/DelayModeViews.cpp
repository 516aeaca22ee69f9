/*
 * Turns the mode chooser's index and the toggle states into a view saying which delay controls to
 * show, and provides tempo-grid helpers. delayModeView picks its case through modeForIndex, and
 * shows maps a control ID to its flag by position in controlIds. tempoModeView picks a grid from
 * the two raw tempo toggles, and snapToGrid rounds a value onto that grid.
 */
#include "ui/main/DelayModeViews.h"

namespace DelayModeViews
{
DelayMode modeForIndex (int selectedItemIndex)
{
    // Any index other than 0 to 2, including -1 for no selection, maps to none.
    switch (selectedItemIndex)
    {
        case 0:  return DelayMode::free;
        case 1:  return DelayMode::sync;
        case 2:  return DelayMode::pitch;
        default: return DelayMode::none;
    }
}

bool DelayControlsView::shows (const juce::String& controlId) const
{
    // The flags must be in the same order as controlIds; the assert checks only that the counts
    // match.
    const bool flags[] = { midiNoteToggle, transposeBox, del1, del2,    delay,     var,
                           pitch,          varPitch,     triplet, dotted, percentage };
    static_assert (std::size (flags) == std::size (controlIds));

    for (size_t i = 0; i < std::size (controlIds); ++i)
        if (controlId == controlIds[i])
            return flags[i];
    // An ID not in the list is not shown.
    return false;
}

namespace
{
// Free mode puts Var where Del2 was while "%" is on, and the first delay then is the only delay time.
VariationView variationView (bool percentageOn)
{
    // With "%" on, Del2 is hidden, Var is shown and the first delay is labelled "Delay"; with it
    // off, Del2 shows and the label is "Delay1".
    return { ! percentageOn, percentageOn, percentageOn ? "Delay" : "Delay1" };
}
} // namespace

DelayControlsView delayModeView (int selectedItemIndex, bool percentageOn, bool midiNoteOn)
{
    DelayControlsView v;
    switch (modeForIndex (selectedItemIndex))
    {
        case DelayMode::free:
        {
            const auto variation = variationView (percentageOn);
            v.del1 = true;
            v.del2 = variation.del2;
            v.var = variation.var;
            v.del1Label = variation.del1Label;
            v.percentage = true;
            break;
        }
        case DelayMode::sync:
            v.delay = v.var = v.triplet = v.dotted = true;
            v.updateTempoMode = true;
            break;
        case DelayMode::pitch:
            v.midiNoteToggle = v.pitch = v.varPitch = true;
            // The transpose box shows only while the MIDI note toggle is on.
            v.transposeBox = midiNoteOn;
            break;
        case DelayMode::none:
            // Before the chooser has a selection: the two free delay times, nothing mode-specific.
            v.del1 = v.del2 = true;
            break;
    }
    return v;
}

std::optional<VariationView> variationViewForClick (int selectedItemIndex, bool percentageOn)
{
    // Outside free mode there is no variation view, and the caller gets nullopt.
    if (modeForIndex (selectedItemIndex) != DelayMode::free)
        return std::nullopt;
    return variationView (percentageOn);
}

TempoModeView tempoModeView (float tripletRaw, float dottedRaw)
{
    static const TempoModeView views[] = {
        { 0, "simple", 8, 20.0f / 8.0f },
        { 1, "triplet", 14, 20.0f / 14.0f },
        { 2, "dotted", 14, 20.0f / 14.0f },
        { 3, "dot_trip", 20, 20.0f / 20.0f },
    };
    // Triplet adds 1 and dotted adds 2: triplet alone gives 1, dotted alone 2, both 3; the clamp
    // keeps other raw values within the table.
    const int mode = (int) ((double) tripletRaw + 2.0 * (double) dottedRaw);
    return views[juce::jlimit (0, 3, mode)];
}

double snapToGrid (double value, const TempoModeView& view)
{
    // The value snaps to the nearest step of the view's interval from rangeStart and is kept
    // within the range.
    return juce::NormalisableRange<double> (TempoModeView::rangeStart, TempoModeView::rangeEnd, (double) view.interval)
        .snapToLegalValue (value);
}

double delayParameterValue (double knobValue)
{
    // Rounds to two decimals through text: 1.23456 becomes "1.23" and then 1.23.
    return juce::String (knobValue, 2).getDoubleValue();
}
} // namespace DelayModeViews
