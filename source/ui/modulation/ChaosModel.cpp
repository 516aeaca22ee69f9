/*
 * Maps the random-curve law to source kinds and back, copies a source's kind, curve table and
 * random history into one snapshot, and turns a snapshot into a pixel outline and a phase and
 * output into a playhead. Chaos takes a snapshot and builds an outline when it redraws its
 * picture, and asks for a playhead on each paint.
 */
#include "ui/modulation/ChaosModel.h"

#include "modulation/VRX_LFO.h"

using EditorMath::clampFinite;

int ChaosModel::kindForMode (int chaosMode)
{
    // Mode 2 reads the second entry, "Linear", which maps to kind 4; mode 0 or 4 gives -1.
    return chaosMode >= 1 && chaosMode <= 3 ? chaosModeKinds[chaosMode - 1] : -1;
}

int ChaosModel::modeForKind (int kind)
{
    // A search over the three modes: kind 2 returns 1, and a kind outside the table returns 0.
    for (int mode = 1; mode <= 3; ++mode)
        if (chaosModeKinds[mode - 1] == kind)
            return mode;
    return 0;
}

int ChaosModel::readMode (const juce::var& value)
{
    return EditorMath::readInt (value, 1);
}

int ChaosModel::drawingHeight (int h)
{
    // Two pixels are kept free: a height of 100 draws into 98, and any height below 2 gives 0.
    return std::max (h, 2) - 2;
}

ChaosModel::CurveSnapshot ChaosModel::takeSnapshot (const VRX_LFO& source)
{
    CurveSnapshot c;
    c.kind = source.sourceKind;
    for (int i = 0; i < tableSize; ++i)
        c.curveTable[(size_t) i] = source.curveTable[i];
    for (size_t i = 0; i < c.history.size(); ++i)
        c.history[i] = source.randomHistory[i];
    return c;
}

std::vector<juce::Point<float>> ChaosModel::curveOutline (const CurveSnapshot& c, int w, int hh)
{
    std::vector<juce::Point<float>> outline;
    if (w <= 0 || hh <= 0)
        return outline;

    // Table units (x 0..512, y = (1 - value) * hh), then scaled so the curve spans 0..hh - 2.
    const float sx = (float) w / (float) tableSize;
    // Shrinks y by (hh - 2)/hh so that value 0 lands at hh - 2: with hh 100, value 0 gives y 98
    // and value 1 gives 0.
    const float sy = (float) (hh - 2) / (float) hh;
    const auto add = [&] (float x, double value)
    {
        outline.push_back ({ x * sx, (float) (1.0 - clampFinite (value, 0.0, 1.0)) * (float) hh * sy });
    };
    const auto& h = c.history;
    // One quarter is 128 table units, the width of one of the four steps.
    constexpr float quarter = tableSize / 4.0f;

    switch (c.kind)
    {
        case 3:
            for (int i = 0; i < tableSize; ++i)
                add ((float) i, c.curveTable[(size_t) i]);
            break;
        // For Hold, each value spans its quarter as a flat segment of two points, eight points in
        // all.
        case 2:
            for (int s = 0; s < 4; ++s)
            {
                add (quarter * (float) s, h[(size_t) s]);
                add (quarter * (float) (s + 1), h[(size_t) s]);
            }
            break;
        case 4:
            // For Linear, the curve starts at h[4], the value before the four steps, then ramps to
            // the end of each quarter, five points in all.
            add (0.0f, h[4]);
            for (int s = 0; s < 4; ++s)
                add (quarter * (float) (s + 1), h[(size_t) s]);
            break;
        default:
            break;
    }
    return outline;
}

EditorMath::Playhead ChaosModel::playhead (double phase, double outputValue, int w, int hh)
{
    const double ph = clampFinite (phase, 0.0, 1.0);
    const double out = clampFinite (outputValue, 0.0, 1.0);
    // Truncated to a whole pixel: w 300 and phase 0.5 give x 150.
    const auto px = (float) (int) ((double) w * ph);
    // y runs downward: output 1 puts the dot at the top and output 0 at hh.
    return EditorMath::makePlayhead (px, (float) ((double) hh - (double) hh * out), out, out, w, hh);
}
