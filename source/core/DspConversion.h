#pragma once

#include <array>

// Pure conversions from plain parameter values (dB, Hz, ms, note numbers, switches) to the DSP graph's
// parameters. No state, no allocation: safe on the audio thread.
//
// Several values pass through single precision on purpose (marked "single"): the DSP's behaviour was tuned
// with those roundings, so they are kept to the bit.
namespace dsp_conversion
{

// pi rounded to single precision and widened again; the filter and drive maths use this value.
inline constexpr double piSingle = 3.1415927410125732;
inline constexpr double sqrt2 = 1.4142135623730951;

inline double toSingle(double v) noexcept { return static_cast<double>(static_cast<float>(v)); }

//============================================================================== filters
struct FilterCoefficients
{
    // high-pass biquad
    double a0, a1, a2, b1, b2;
    // low-pass biquad
    double c0, c1, c2, d1, d2;
};

// The lower of the two corners always goes to the high-pass. The high-pass corner stays below 0.49 x sr:
// at 0.5 x sr, tan() of the single-precision pi gives a pole radius just above 1. The low-pass corner is
// kept within 5 Hz .. 0.49 x sr.
FilterCoefficients filterCoefficients(double highPassHz, double lowPassHz, double sampleRate) noexcept;

//============================================================================== overdrive
struct OverdriveValues
{
    double inmult;
    double outmult;
};

// 1..100 maps to a sine drive of 0.01 pi .. 10 pi; outmult makes up the level for drives below pi/2.
OverdriveValues overdrive(double amount) noexcept;

//============================================================================== gains
double decibelsToGain(double dB) noexcept;          // 10^(dB / 20)
double outputGainFromDecibels(double dB) noexcept;  // the same through single precision on both sides

//============================================================================== delay
enum class DelayMode
{
    free = 0,
    sync = 1,
    pitch = 2
};

// Beat divisors (note values per quarter note) of the tempo-synced delay; the delay is a quarter note divided
// by the entry. The six-decimal entries are the stored values, not the exact fractions.
inline constexpr std::array<double, 9> relativeDelaySimpleTempoRescale { 32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125 };
inline constexpr std::array<double, 15> relativeDelayTripletTempoRescale {
    32, 16, 12, 8, 6, 4, 3, 2, 1.5, 1, 0.75, 0.5, 0.375, 0.25, 0.125
};
inline constexpr std::array<double, 15> relativeDelayDottedTempoRescale {
    32, 16, 10.666667, 8, 5.333333, 4, 2.666667, 2, 1.333333, 1, 0.666667, 0.5, 0.333333, 0.25, 0.125
};
inline constexpr std::array<double, 21> relativeDelayTempoRescale {
    32, 16, 12, 10.666667, 8, 6, 5.333333, 4, 3, 2.666667, 2, 1.5, 1.333333, 1, 0.75, 0.666667, 0.5, 0.375,
    0.333333, 0.25, 0.125
};

// f = Triplet + 2 x Dotted (0..3) picks the table; x is the "Delay" value 0..20. Tables 0..2 round to the
// nearest index (halfway away from zero), table 3 truncates. Out-of-range or NaN inputs stay in the table.
int syncTableIndex(double x, int f) noexcept;
double syncTableEntry(int f, int index) noexcept;

struct DelayTimes
{
    double d1; // milliseconds
    double d2;
};

// Free: both times as set, or with "Percentage" on the first time spread by +-var percent.
DelayTimes freeDelayTimes(double del1Ms, double del2Ms, double varPercent, bool percentage) noexcept;

// Sync: a quarter note at hostTempo (1 BPM when the tempo is not above 0) divided by the table entry,
// spread by +-var percent.
DelayTimes syncDelayTimes(double x, int f, double varPercent, double hostTempo) noexcept;

// Pitch: one period of the note (pitch rounded half to even, plus transpose, summed in single precision)
// less 16 samples, spread by +-varPitch percent.
DelayTimes pitchDelayTimes(double pitch, float transpose, double varPitchPercent, double sampleRate) noexcept;

double msToSamples(double ms, double sampleRate) noexcept;

// Scrub rate 0.01..100 Hz mapped to a pan rate of 0.5..20 Hz.
double panFrequency(double scrubHz) noexcept;

//============================================================================== grain and feedback
// Second stage grain rate: g moved by (2u - 1) x 0.5 g, u in [0, 1).
double secondGrainFrequency(double g, double u) noexcept;

// Samples for the feedback to die away: 10^(8 - 4a) in single precision, 0 (never) for a <= 0.
double feedbackDamping(double atten) noexcept;

//============================================================================== band width
struct BandWidthValues
{
    double freq;    // Hz
    double ceiling; // dBFS
};

BandWidthValues bandWidth(double width) noexcept;

//============================================================================== release
// Milliseconds to samples, always at 44100 Hz; the exponential law divides by 4.6 (single precision).
double releaseSamples(double releaseMs, double expLin) noexcept;

} // namespace dsp_conversion
