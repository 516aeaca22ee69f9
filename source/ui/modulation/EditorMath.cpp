/*
 * Guarded number reads and the playhead geometry, each function standing alone; NaN and
 * out-of-range inputs are mapped to a bound instead of passing through.
 */
#include "ui/modulation/EditorMath.h"

#include <cmath>
#include <limits>

int EditorMath::readInt (const juce::var& value, int fallback)
{
    double v;

    if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
        v = static_cast<double> (value);
    else if (value.isString() && value.toString().trim().containsAnyOf ("0123456789"))
        v = value.toString().getDoubleValue();
    else
        return fallback;

    // A double var can hold NaN; it gives fallback here, while infinities go on to the clamp
    // below.
    if (std::isnan (v))
        return fallback;

    constexpr auto lo = (double) std::numeric_limits<int>::min();
    constexpr auto hi = (double) std::numeric_limits<int>::max();
    // Clamping before the cast keeps a value like 1e30 from overflowing the int conversion; trunc
    // then drops the fraction, so -2.7 gives -2.
    return (int) std::trunc (juce::jlimit (lo, hi, v));
}

int EditorMath::clampedIndex (double position, int size)
{
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0.
    if (! (position >= 0.0))
        return 0;
    if (position >= (double) (size - 1))
        return size - 1;
    return (int) position;
}

double EditorMath::clampFinite (double v, double lo, double hi)
{
    if (! (v >= lo))
        return lo;
    return v > hi ? hi : v;
}

EditorMath::Playhead EditorMath::makePlayhead (float dotX, float dotY, double value, double outputValue, int w, int h)
{
    Playhead p;
    p.dot = { dotX, dotY };
    p.centre = { (float) (w / 2), (float) (h / 2) };
    // Example: value 0.75 with h 100 gives 100 * |1.5 - 1| = 50; value 0.5 gives 0, lifted to 1.
    p.arcDiameter = (float) std::max (1.0, (double) h * std::abs (2.0 * clampFinite (value, 0.0, 1.0) - 1.0));
    p.upperHalf = outputValue >= 0.5;
    return p;
}
