/*
 * Tests the pure functions that turn the delay mode index and the percentage and MIDI toggles into
 * a view: the control IDs shown, the Del1 label and whether tempo mode needs updating. They also
 * cover the reply to a percentage click, the tempo suffix, step count and interval for the triplet
 * and dotted flags, and snapping a delay value onto that grid. Each table row goes through one
 * call, and its description is streamed into the failure message so a failing row names itself.
 */
#include "ui/main/DelayModeViews.h"

#include <gtest/gtest.h>

using namespace DelayModeViews;

namespace
{
// The IDs a view shows, in the panel's order, as one text for readable failures.
juce::String shown (const DelayControlsView& v)
{
    juce::StringArray ids;
    // Walking controlIds in order keeps the joined text in panel order, so a view that shows the
    // right IDs in a different order would still fail the comparison.
    for (const auto* id : controlIds)
        if (v.shows (id))
            ids.add (id);
    return ids.joinIntoString (" ");
}
} // namespace

TEST (DelayModeViews, VisibilityInEveryMode)
{
    struct Case
    {
        const char* what;
        int index;
        bool percentageOn, midiOn;
        const char* visible;
        const char* del1Label;
        bool tempo;
    };
    // Index 0 is free, 1 sync and 2 pitch. The percentage toggle only changes free mode, swapping
    // Del2 for Var and relabelling Del1 "Delay". The MIDI toggle only adds MidiTrans in pitch
    // mode. Indices -1 and 3 fall back to Del1 and Del2 alone.
    const Case cases[] = {
        { "free, % off", 0, false, false, "Del1 Del2 Percentage", "Delay1", false },
        { "free, % on", 0, true, false, "Del1 Var Percentage", "Delay", false },
        { "free, MIDI toggle on", 0, false, true, "Del1 Del2 Percentage", "Delay1", false },
        { "sync", 1, false, false, "Delay Var Triplet Dotted", "", true },
        { "sync, % on", 1, true, true, "Delay Var Triplet Dotted", "", true },
        { "pitch, MIDI off", 2, false, false, "PitchNoteMIDI Pitch VarPitch", "", false },
        { "pitch, MIDI on", 2, true, true, "PitchNoteMIDI MidiTrans Pitch VarPitch", "", false },
        { "nothing selected", -1, true, true, "Del1 Del2", "", false },
        { "index past the items", 3, false, false, "Del1 Del2", "", false },
    };
    for (const auto& c : cases)
    {
        const auto view = delayModeView (c.index, c.percentageOn, c.midiOn);
        EXPECT_EQ (shown (view), c.visible) << c.what;
        EXPECT_EQ (view.del1Label, c.del1Label) << c.what;
        // Only the sync rows expect updateTempoMode to be set.
        EXPECT_EQ (view.updateTempoMode, c.tempo) << c.what;
    }
}

TEST (DelayModeViews, ShowsNothingOutsideTheModeControls)
{
    // IDs outside controlIds, such as Feedback, are never reported as shown.
    EXPECT_FALSE (delayModeView (0, false, false).shows ("Feedback"));
}

TEST (DelayModeViews, PercentageClickOnlyActsInFreeMode)
{
    const auto on = variationViewForClick (0, true);
    ASSERT_TRUE (on.has_value());
    EXPECT_FALSE (on->del2);
    EXPECT_TRUE (on->var);
    EXPECT_EQ (on->del1Label, "Delay");

    const auto off = variationViewForClick (0, false);
    ASSERT_TRUE (off.has_value());
    EXPECT_TRUE (off->del2);
    EXPECT_FALSE (off->var);
    EXPECT_EQ (off->del1Label, "Delay1");

    // Every index other than 0, including the unselected -1, yields an empty optional, so a click
    // changes nothing outside free mode.
    for (int index : { -1, 1, 2 })
        EXPECT_FALSE (variationViewForClick (index, true).has_value()) << index;
}

TEST (DelayModeViews, TempoSuffixesAndSteps)
{
    struct Case
    {
        float triplet, dotted;
        int mode;
        const char* suffix;
        int steps;
        float interval;
    };
    // In these rows the mode equals triplet + 2 x dotted. The interval is 20 / steps: simple gives
    // 20 / 8 = 2.5.
    const Case cases[] = {
        { 0, 0, 0, "simple", 8, 2.5f },
        { 1, 0, 1, "triplet", 14, 1.42857143f },  // 20 / 14
        { 0, 1, 2, "dotted", 14, 1.42857143f },
        { 1, 1, 3, "dot_trip", 20, 1.0f },        // the defaults: both on
    };
    for (const auto& c : cases)
    {
        const auto view = tempoModeView (c.triplet, c.dotted);
        EXPECT_EQ (view.mode, c.mode);
        EXPECT_EQ (view.suffix, c.suffix);
        EXPECT_EQ (view.steps, c.steps);
        EXPECT_FLOAT_EQ (view.interval, c.interval);
        // This is an exact float comparison: the interval times its step count must reproduce 20
        // with no rounding left over.
        EXPECT_EQ (view.interval * (float) view.steps, 20.0f) << "the grid must end on 20";
    }
}

// The grid is start + interval * floor(v / interval + 0.5), clamped to 0..20; the parameter then takes the
// grid value rounded to two decimals.
TEST (DelayModeViews, DelayMovesOntoTheGridAndParameterFollows)
{
    struct Case
    {
        float triplet, dotted;
        // onGrid is built from the single-precision interval because the snapping keeps that float
        // error, so 7 steps give 10.00000024 rather than exactly 10.
        double value, onGrid, parameter;
    };
    const Case cases[] = {
        { 1, 1, 10.0, 10.0, 10.0 },                  // default Delay 10 in dot_trip: already on a step of 1
        { 1, 1, 10.4, 10.0, 10.0 },
        { 0, 1, 10.0, 7 * (double) (20.0f / 14.0f), 10.0 },   // 7 steps: 10.00000024 on the single-precision grid
        { 0, 1, 11.0, 8 * (double) (20.0f / 14.0f), 11.43 },  // 7.7 steps round to 8: 11.428571...
        { 0, 0, 11.0, 10.0, 10.0 },                  // 4.4 steps of 2.5
        { 0, 0, 11.3, 12.5, 12.5 },                  // 4.52 steps
        { 0, 0, 25.0, 20.0, 20.0 },
        { 0, 0, -1.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto view = tempoModeView (c.triplet, c.dotted);
        const double snapped = snapToGrid (c.value, view);
        EXPECT_DOUBLE_EQ (snapped, c.onGrid) << view.suffix << " " << c.value;
        // The parameter rounds the snapped value to two decimals, which is why 10.00000024 becomes
        // 10.0 and 11.428571 becomes 11.43.
        EXPECT_DOUBLE_EQ (delayParameterValue (snapped), c.parameter) << view.suffix << " " << c.value;
    }
}
