#include "ui/main/MainPanelLayout.h"

namespace
{
using Rect = juce::Rectangle<int>;

constexpr int rowHeight = 92;
constexpr int knobWidth = 70;
constexpr int gap = 10;
constexpr int buttonSize = 30;

int centreX (Rect r) { return r.getX() + r.getWidth() / 2; }
int centreY (Rect r) { return r.getY() + r.getHeight() / 2; }

// Narrow sections keep the small margin so their two knobs stay inside; lone knobs get air around them.
int rowMargin (int section, int numItems)
{
    if (section == 4 || section == 6 || section == 7)
        return gap;
    return numItems < 3 ? 23 : gap;
}

// Lays one row out with a FlexBox on plain items, then rounds as the framework does when it places a
// component: each edge truncated on its own.
void layoutRow (int section, Rect area, std::map<juce::String, Rect>& controls)
{
    const auto ids = MainPanelLayout::rowControls (section);
    const auto margin = (float) rowMargin (section, ids.size());

    juce::FlexBox row (juce::FlexBox::Direction::row, juce::FlexBox::Wrap::noWrap,
                       juce::FlexBox::AlignContent::center, juce::FlexBox::AlignItems::center,
                       juce::FlexBox::JustifyContent::center);
    for (int i = 0; i < ids.size(); ++i)
        row.items.add (juce::FlexItem ((float) knobWidth, (float) rowHeight).withMargin (margin));

    // Three 70-wide items with their margins need 270 of a 260-wide section: the minimum width keeps them
    // at 70 and the row overhangs the section evenly on both sides.
    row.performLayout (area.toFloat());

    for (int i = 0; i < ids.size(); ++i)
    {
        const auto b = row.items.getReference (i).currentBounds;
        controls[ids[i]] = Rect::leftTopRightBottom ((int) b.getX(), (int) b.getY(), (int) b.getRight(),
                                                     (int) b.getBottom());
    }
}
} // namespace

juce::Rectangle<int> MainPanelLayout::operator[] (const juce::String& controlId) const
{
    const auto it = controls.find (controlId);
    return it != controls.end() ? it->second : Rect();
}

juce::StringArray MainPanelLayout::rowControls (int section)
{
    switch (section)
    {
        case 0:  return { "Del1", "DelayChooser", "Del2" };
        case 1:  return { "Delay", "DelayChooser", "Var" };
        case 2:  return { "Pitch", "DelayChooser", "VarPitch" };
        case 3:  return { "GainFreq", "ScrubFreq", "Randomness" };
        case 4:  return { "Feedback", "FeedbackAtten" };
        case 5:  return { "HighPassFreq", "LowPassFreq", "Prefilter" };
        case 6:  return { "Overdrive", "Color" };
        case 7:  return { "InputGain", "DryWet" };
        case 8:  return { "OutputGain" };
        case 9:  return { "Thresh", "Minimum", "Release" };
        case 10: return { "BandWidth" };
        default: return {};
    }
}

MainPanelLayout MainPanelLayout::compute (int width)
{
    MainPanelLayout layout;
    auto& s = layout.sections;

    // Three columns of equal width with 10-pixel gutters; the right column is placed from the right edge.
    const float column = (float) (width - 40) / 3.0f;
    const int cw = (int) column;
    const int xr = (int) ((float) (width - 10) - column);
    const int narrow = (int) (column - 90.0f);

    s[0] = s[1] = s[2] = { gap, 0, cw, rowHeight };
    s[3] = { gap, s[0].getBottom() + gap, cw, rowHeight };
    s[5] = { xr, 0, cw, rowHeight };
    s[6] = { xr, 102, narrow, rowHeight };
    s[10] = { s[6].getRight() + gap, s[6].getY(), s[6].getWidth() - 90, rowHeight };
    s[4] = { gap, 204, narrow, rowHeight };
    s[7] = { s[4].getRight() + gap, s[4].getY(), s[4].getWidth() + 30, rowHeight };
    s[8] = { s[7].getRight() + gap, s[7].getY(), s[7].getWidth() - 60, rowHeight };
    s[9] = { s[8].getRight() + gap, s[8].getY(), cw, rowHeight };

    auto& c = layout.controls;
    for (int k = 0; k < numSections; ++k)
        layoutRow (k, s[(size_t) k], c);

    const auto square = [] (int x, int y) { return Rect (x, y, buttonSize, buttonSize); };
    const auto strip = c["DelayChooser"];

    c["OverdriverLimit"] = square (centreX (s[6]) - 15, centreY (s[6]) - 15);
    const auto toggle = c["PitchNoteMIDI"] = square (strip.getX() - 20, strip.getBottom() - 33);
    c["MidiTrans"] = { toggle.getX() - 8, toggle.getY() - 43, 33, 13 };
    c["meters"] = { c["InputGain"].getRight() - 8, s[7].getY(), 40, s[7].getHeight() };

    // The input gain knob stands under the randomness knob; its neighbours move the other way to leave room
    // for the meters.
    const int dx = c["Randomness"].getX() - c["InputGain"].getX();
    c["InputGain"].setX (c["Randomness"].getX());
    c["DryWet"].setX (c["DryWet"].getX() - dx);
    c["OutputGain"].setX (c["OutputGain"].getX() - 2 * dx);

    const auto duckGate = c["DuckGate"] = square (c["OverdriverLimit"].getX(), centreY (s[9]) - 15);
    c["DuckLinExp"] = duckGate.withX (duckGate.getX() + c["Minimum"].getRight() - c["Thresh"].getRight());
    const auto gateFbk = c["GateFbk"] = square (centreX (s[4]) - 15, centreY (s[4]) - 15);
    c["Glide"] = square (gateFbk.getX(), centreY (s[3]) - 33);
    c["Cross"] = { c["OutputGain"].getX() - 60, centreY (s[8]) - 33, 60, buttonSize };
    c["StereoMode"] = { c["OutputGain"].getX() - 60, centreY (s[8]) + 3, 60, buttonSize };
    c["Triplet"] = square (gateFbk.getX(), centreY (s[0]) - 33);
    c["Dotted"] = square (gateFbk.getX(), centreY (s[0]) + 3);
    c["Percentage"] = square (strip.getRight() - 8, strip.getY() + 1);
    const auto delayMod = c["DelayMod"] = square (gateFbk.getX(), centreY (s[3]) + 3);

    // A 12 x 12 lamp above the duck/gate button, never of negative size.
    c["levelLed"] = { duckGate.getX() + 9, (int) ((float) duckGate.getY() - 19.8f),
                      juce::jmax (duckGate.getWidth() - 18, 0), juce::jmax (duckGate.getHeight() - 18, 0) };

    // A slot half a button wide, centred in the gap between the scrub and randomness knobs.
    const auto scrub = c["ScrubFreq"];
    const float half = (float) (c["Randomness"].getX() - scrub.getRight()) * 0.5f;
    c["modIndicator"] = { (int) ((float) scrub.getRight() + half - 15.0f + 0.25f * (float) delayMod.getWidth()),
                          scrub.getY() + 10, (int) (0.5f * (float) delayMod.getWidth()), scrub.getHeight() - 20 };
    return layout;
}

MainPanelConnectors MainPanelConnectors::compute (const MainPanelLayout& layout, bool toggleVisible, bool toggleOn,
                                                  bool percentageVisible)
{
    MainPanelConnectors out;
    const auto line = [&out] (int x1, int y1, int x2, int y2)
    { out.lines.emplace_back ((float) x1, (float) y1, (float) x2, (float) y2); };
    const auto dot = [&out] (int x, int y) { out.dots.emplace_back ((float) x, (float) y); };

    const int sy = centreY (layout["DelayChooser"]);

    if (toggleVisible)
    {
        const auto toggle = layout["PitchNoteMIDI"], box = layout["MidiTrans"], pitch = layout["Pitch"];
        const int tx = centreX (toggle), bx = centreX (box);

        line (tx, toggle.getY() - 5, tx, sy);
        line (pitch.getRight(), centreY (pitch), tx, sy);
        if (toggleOn)
            line (bx, box.getBottom() + 4, bx, sy);

        dot (tx - 2, toggle.getY() - 5);
        dot (pitch.getRight() - 2, centreY (pitch) - 2);
        dot (tx - 2, sy - 2);
        if (toggleOn)
        {
            dot (bx - 2, box.getBottom() + 2);
            dot (bx - 2, sy - 2);
        }
    }

    if (percentageVisible)
    {
        // Var and Del2 share one place, so the line reaches whichever of the two is shown.
        const auto percent = layout["Percentage"], var = layout["Var"];
        const int px = centreX (percent);

        line (px, percent.getBottom(), px, sy);
        line (var.getX(), centreY (var), px, sy);

        dot (px - 2, percent.getBottom() + 1);
        dot (var.getX() - 2, centreY (var) - 2);
        dot (px - 2, sy - 2);
    }
    return out;
}
