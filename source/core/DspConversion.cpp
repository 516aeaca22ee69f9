/*
 * Converts plain parameter values into the coefficients, gains, delay times and rates that the DSP
 * graph reads. Each function is a stateless formula that depends only on its arguments and the
 * constant tables declared beside it. Several results pass through toSingle, and the order in
 * which values are rounded there decides the exact output. The sync-delay helpers work as a chain:
 * syncTableIndex finds an index, syncTableEntry reads that entry, and syncDelayTimes turns it into
 * milliseconds.
 */
#include "core/DspConversion.h"

#include <algorithm>
#include <cmath>

namespace dsp_conversion
{

FilterCoefficients filterCoefficients(double highPassHz, double lowPassHz, double sampleRate) noexcept
{
    // Crossed corners swap, so the high-pass always takes the lower frequency.
    const double fh = lowPassHz > highPassHz ? highPassHz : lowPassHz;
    const double fl = lowPassHz > highPassHz ? lowPassHz : highPassHz;

    FilterCoefficients c {};

    // Bilinear Butterworth high-pass: k = tan(pi f / sr). A corner of 0 gives k = 0, so a0 = 1 and
    // b1 = -2.
    const double k = std::tan(std::min(0.49 * sampleRate, fh) * piSingle / sampleRate);
    const double kk = k * k;
    const double d = 1.0 + sqrt2 * k + kk;
    c.a0 = 1.0 / d;
    c.a1 = -2.0 * c.a0;
    c.a2 = c.a0;
    c.b1 = 2.0 * (kk - 1.0) / d;
    c.b2 = (1.0 - sqrt2 * k + kk) / d;

    // The low-pass uses the reciprocal tangent. At 48 kHz the corner is held between 5 Hz and
    // 23520 Hz.
    const double l = 1.0 / std::tan(std::max(5.0, std::min(0.49 * sampleRate, fl)) * piSingle / sampleRate);
    const double ll = l * l;
    const double e = 1.0 + sqrt2 * l + ll;
    c.c0 = 1.0 / e;
    c.c1 = 2.0 / e;
    c.c2 = c.c0;
    c.d1 = 2.0 * (1.0 - ll) / e;
    c.d2 = (1.0 - sqrt2 * l + ll) / e;
    return c;
}

OverdriveValues overdrive(double amount) noexcept
{
    const double o = toSingle(amount);
    OverdriveValues v {};
    // Maps amount 1 to 0.01 pi and 100 to 10 pi. For example, 50.5 gives (49.5/99 x 999 + 1) x
    // 0.01 pi = 5.005 pi.
    v.inmult = ((o - 1.0) * (1.0 / 99.0) * 999.0 + 1.0) * 0.01 * piSingle;
    // 1.570796 as tuned, slightly below pi/2.
    v.outmult = 1.0 / std::sin(std::min(1.570796, std::max(0.01, v.inmult)));
    return v;
}

double decibelsToGain(double dB) noexcept
{
    return std::pow(10.0, 0.05 * dB);
}

double outputGainFromDecibels(double dB) noexcept
{
    return toSingle(std::pow(10.0, 0.05 * toSingle(dB)));
}

namespace
{
    // Limits a computed table position to 0..last; NaN goes to 0.
    int clampIndex(double position, int last) noexcept
    {
        // This test is false for NaN as well as for negatives, so both give index 0.
        if (! (position > 0.0))
            return 0;
        if (position >= static_cast<double>(last))
            return last;
        return static_cast<int>(position);
    }

    int tableSize(int f) noexcept
    {
        switch (f)
        {
            case 0: return static_cast<int>(relativeDelaySimpleTempoRescale.size());
            case 1: return static_cast<int>(relativeDelayTripletTempoRescale.size());
            case 2: return static_cast<int>(relativeDelayDottedTempoRescale.size());
            default: return static_cast<int>(relativeDelayTempoRescale.size());
        }
    }
} // namespace

int syncTableIndex(double x, int f) noexcept
{
    const int last = tableSize(f) - 1;
    switch (f)
    {
        // An x of 0..20 spreads over 0..8. For example, x = 10 gives index 4, whose entry is 2.
        case 0: return clampIndex(std::round(x * 8.0 / 20.0), last);
        case 1:
        case 2: return clampIndex(std::round(x * 14.0 / 20.0), last);
        // Here the scale is 1:1, so x = 20.0 gives index 20, the last entry of the 21-entry table.
        default: return clampIndex(std::trunc(x * 20.0 / 20.0), last);
    }
}

double syncTableEntry(int f, int index) noexcept
{
    const auto i = static_cast<size_t>(std::clamp(index, 0, tableSize(f) - 1));
    switch (f)
    {
        case 0: return relativeDelaySimpleTempoRescale[i];
        case 1: return relativeDelayTripletTempoRescale[i];
        case 2: return relativeDelayDottedTempoRescale[i];
        default: return relativeDelayTempoRescale[i];
    }
}

DelayTimes freeDelayTimes(double del1Ms, double del2Ms, double varPercent, bool percentage) noexcept
{
    if (! percentage)
        return { del1Ms, del2Ms };

    const double g = varPercent * 0.01;
    // With percentage on, both times come from del1 and del2Ms is unused. For example, 400 ms at
    // 25 gives 300 and 500.
    return { del1Ms - del1Ms * g, del1Ms + del1Ms * g };
}

DelayTimes syncDelayTimes(double x, int f, double varPercent, double hostTempo) noexcept
{
    f = std::clamp(f, 0, 3);
    const double tempo = hostTempo > 0.0 ? hostTempo : 1.0;
    const double beat = 60000.0 / tempo;
    // At 120 BPM a beat is 500 ms. With x = 10 and f = 0 the entry is 2, so len is 250 ms, and var
    // 10 gives 275 and 225.
    const double len = beat / syncTableEntry(f, syncTableIndex(x, f));
    const double spread = varPercent * 0.01 * len;
    return { len + spread, len - spread };
}

DelayTimes pitchDelayTimes(double pitch, float transpose, double varPitchPercent, double sampleRate) noexcept
{
    // Nearest note, halfway to even (the default rounding mode), then the sum in single precision.
    const float note = transpose + static_cast<float>(std::nearbyint(pitch));
    // The factor is ln2/12, so note 69 is 440 Hz. At 48 kHz the base is 2.273 - 0.333 = 1.939 ms.
    const double frequency = 440.0 * std::exp((static_cast<double>(note) - 69.0) * 0.057762265);
    const double base = 1000.0 / frequency - 16000.0 / sampleRate;
    const double spread = varPitchPercent * 0.01 * base;
    return { base + spread, base - spread };
}

double msToSamples(double ms, double sampleRate) noexcept
{
    return ms * sampleRate * 0.001;
}

double panFrequency(double scrubHz) noexcept
{
    // A scrub rate of 0.01 Hz gives 0.5 Hz, and 100 Hz gives 20 Hz.
    return (scrubHz - 0.01) * (1.0 / 99.99) * 19.5 + 0.5;
}

double secondGrainFrequency(double g, double u) noexcept
{
    // A u of 0 gives 0.5 g, and u near 1 gives close to 1.5 g.
    return g + (2.0 * u - 1.0) * 0.5 * g;
}

double feedbackDamping(double atten) noexcept
{
    if (! (atten > 0.0))
        return 0.0;
    // An atten of 1 gives 10000 samples, and 2 gives 1.
    return static_cast<double>(std::pow(10.0f, 8.0f - 4.0f * static_cast<float>(atten)));
}

BandWidthValues bandWidth(double width) noexcept
{
    const double b = toSingle(width);
    double freq, e;
    // Both branches meet at 1000 Hz and -6 at b = 0.75. For example, b = 0.5 gives 670 Hz and a
    // ceiling of -34, while b = 1 gives 4000 Hz and -6.
    if (b > 0.75)
    {
        const double x = (b - 0.75) * 4.0;
        freq = 1000.0 + 3000.0 * x;
        e = -6.0 + 6.0 * x;
    }
    else
    {
        const double x = b * 1.3333333333333333;
        freq = 10.0 + 990.0 * x;
        e = -72.0 + 66.0 * x;
    }
    return { freq, e - 6.0 };
}

double releaseSamples(double releaseMs, double expLin) noexcept
{
    const double divisor = expLin != 0.0 ? static_cast<double>(4.6f) : 1.0;
    // For example, 100 ms gives 4410 samples under the linear law and about 958.7 under the
    // exponential one.
    return releaseMs * 44100.0 * 0.001 / divisor;
}

} // namespace dsp_conversion
