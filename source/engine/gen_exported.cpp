#include "engine/gen_exported.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <initializer_list>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "engine/gen_pairmath.h"

namespace gen_exported {

const char* const gen_kernel_innames[kNumInputs] = {"in1", "in2"};
const char* const gen_kernel_outnames[kNumOutputs] = {"out1", "out2", "out3", "out4", "out5", "out6"};

// ---------------------------------------------------------------- noise

const double Noise::kScale = 1.0 / 4503599627370496.0;

std::uint64_t Noise::uniqueTickCount()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

Noise::Noise()
{
    seed(static_cast<std::uint64_t>(static_cast<double>(uniqueTickCount()) * 1000000.0));
}

void Noise::seed(std::uint64_t x)
{
    for (int i = 0; i < 4; ++i) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x = x ^ (x >> 31);
        s[i].store(x, std::memory_order_relaxed);
    }
}

Noise noise;

// ---------------------------------------------------------------- parameters

namespace {

struct ParamRange {
    const char* name;
    double lo, hi;
};

constexpr ParamRange kParamRanges[kNumParams] = {
    {"a0", -2, 2},        {"a1", -2, 2},         {"a2", -2, 2},          {"b1", -2, 2},
    {"b2", -2, 2},        {"c0", -2, 2},         {"c1", -2, 2},          {"c2", -2, 2},
    {"ceiling", -78, 0},  {"color", -1, 1},      {"cross", 0, 1},        {"d1", -2, 2},
    {"d2", -2, 2},        {"del1", 0, 2000000},  {"del2", 0, 2000000},   {"delaymod", 0, 1},
    {"drywet", 0, 1},     {"duckgate", 0, 1},    {"explin", 0, 1},       {"fbkdamp", 0, 1000000000},
    {"feedback", 0, 2},   {"freq", 10, 22000},   {"gateatten", 0, 1},    {"gatefbk", 0, 1},
    {"glide", 0, 1},      {"grainfreq", 0.5, 500}, {"grainfreq1", 0, 600}, {"ingain", 0, 64},
    {"inmult", 0, 32},    {"limit", 0, 1},       {"outgain", 0, 1},      {"outmult", 1, 32},
    {"panfreq", 0, 20},   {"prefilter", 0, 1},   {"randfact", 0, 1},     {"release", 0, 500000},
    {"scrubfreq", 0, 100}, {"stereomode", 0, 1}, {"thresh", 0, 2},
};

// Lengths asked for at the first reset; 0 marks the four eight-second lines.
constexpr long kLineLengths[kNumDelays] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                           1000, 0,    0,    1000, 1000, 0,    1000, 0,    1000};

// ---------------------------------------------------------------- building blocks

// Glides that multiply by 0.9995 add this share of their target (scaled once per block).
constexpr double kSlowGlideShare = 0.00049999999999994;
constexpr double kTwoPi = 6.2831853071796;

inline double maxd(double a, double b) { return a < b ? b : a; }
inline double mind(double a, double b) { return b < a ? b : a; }
inline double clampd(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

inline std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Left/right pairs side by side. Element-wise operations round exactly like the scalar ones.
typedef double v2d __attribute__((vector_size(16)));

inline v2d ld2(const double* p)
{
    v2d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void st2(double* p, v2d v) { std::memcpy(p, &v, sizeof v); }
inline v2d splat(double x) { return v2d{x, x}; }
inline v2d pair(double l, double r) { return v2d{l, r}; }
inline v2d select2(__m128d mask, v2d a, v2d b)
{
    return (v2d)_mm_or_pd(_mm_and_pd(mask, (__m128d)a), _mm_andnot_pd(mask, (__m128d)b));
}
inline v2d clamp2(v2d x, double lo, double hi)
{
    const v2d l = splat(lo), h = splat(hi);
    const v2d upper = select2(_mm_cmpgt_pd((__m128d)x, (__m128d)h), h, x);
    return select2(_mm_cmplt_pd((__m128d)x, (__m128d)l), l, upper);
}
// One-pole glide towards a target, updated once per sample.
inline double glide(double h, double target, double k) { return (h - target) * k + target; }

// floor() without a library call: exact for every double.
inline double floorExact(double v)
{
    if (!(std::fabs(v) < 4503599627370496.0) || v == 0.0)
        return v;  // already integral, infinite, not a number, or a signed zero
    const double t = static_cast<double>(static_cast<std::int64_t>(v));
    return t > v ? t - 1.0 : t;
}

inline double wrap01(double v)
{
    double r = v - floorExact(v);
    if (r == 1.0)
        r -= 1.0;
    return r;
}

// Truncation to an integer taken modulo 2^32; a value with no integer part in range gives 0.
inline std::uint32_t toPhase(double x)
{
    if (!(std::fabs(x) < 9.0e18))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)));
}

inline double cosLookup(const double* table, std::uint32_t phase)
{
    const std::uint32_t i = phase >> 18;
    const double fr = static_cast<double>(phase & 0x3FFFFu) * 3.81471181759574e-06;
    const double a = table[i];
    return a + fr * (table[(i + 1) & 16383u] - a);
}

inline double windowOf(const double* table, double u)
{
    return (cosLookup(table, toPhase(u * 4294967296.0)) + 1.0) * 0.5;
}

// Catmull-Rom spline through four points, as polynomial coefficients (they change only when a
// new point enters).
struct Spline {
    double c0, c1, c2, c3;
};

[[gnu::noinline]] Spline splineOf(const double* p)
{
    return Spline{p[1], 0.5 * (p[2] - p[0]), p[0] - 2.5 * p[1] + 2.0 * p[2] - 0.5 * p[3],
                  0.5 * (p[3] - p[0]) + 1.5 * (p[1] - p[2])};
}

inline double splineAt(const Spline& s, double a) { return ((s.c3 * a + s.c2) * a + s.c1) * a + s.c0; }

inline void shiftIn(double* p, double x)
{
    p[0] = p[1];
    p[1] = p[2];
    p[2] = p[3];
    p[3] = x;
}

// Ramp R: glides to a new target in `rise` or `fall` samples and restarts whenever the target or a
// length changes. `increment(diff)` gives the step for a new glide.
template <typename Increment>
inline double ramp(RampState& r, double x, double rise, double fall, Increment increment)
{
    double v;
    if (x != r.target || rise != r.rise || fall != r.fall) {
        r.target = x;
        r.rise = rise;
        r.fall = fall;
        const double diff = x - r.v;
        const double inc = increment(diff);
        r.inc = inc;
        r.cnt = 1.0;
        r.dir = diff > 0.0 ? 1.0 : -1.0;
        v = r.v + inc;
    } else if ((r.dir > 0.0 && r.cnt < rise) || (r.dir <= 0.0 && r.cnt < fall)) {
        v = r.v + r.inc;
        r.cnt = r.cnt + 1.0;
    } else {
        v = x;
    }
    r.v = v;
    return v;
}

// Constant rise and fall: the divisions are done as multiplications by their reciprocals.
inline double rampConst(RampState& r, double x, double rise, double fall, double riseMul, double fallMul)
{
    return ramp(r, x, rise, fall, [=](double diff) { return diff > 0.0 ? diff * riseMul : diff * fallMul; });
}

// Rise and fall that change at run time; a zero length gives no step.
inline double rampVar(RampState& r, double x, double rise, double fall)
{
    return ramp(r, x, rise, fall, [=](double diff) {
        if (diff > 0.0)
            return rise != 0.0 ? diff / rise : 0.0;
        return fall != 0.0 ? diff / fall : 0.0;
    });
}

// One-pole coefficients for four angles in radians per sample.
[[gnu::always_inline]] inline void onePoleCoefs4(const gen_pairmath::v4d& w, gen_pairmath::v4d& k,
                                                 gen_pairmath::v4d& gc)
{
    using gen_pairmath::v4d;
    v4d sn, cs;
    gen_pairmath::sinCosQuad(w, sn, cs);
    // The division by a zero cosine gives a value the select throws away.
    k = cs == 0.0 ? v4d{} : (sn - 1.0) / cs;
    gc = (k + 1.0) * 0.5;
}

inline v2d lowpass2(v2d x, double* state, v2d gc)
{
    const v2d s = ld2(state);
    const v2d v = (x - s) * gc;
    const v2d y = s + v;
    st2(state, y + v);
    return y;
}

inline v2d allpass2(v2d x, double* state, v2d k)
{
    const v2d s = ld2(state);
    const v2d v = x - k * s;
    const v2d y = s + k * v;
    st2(state, v);
    return y;
}

// Biquad pair whose poles lie strictly inside the unit circle.
inline bool polesInside(double p1, double p2) { return std::fabs(p2) < 1.0 && std::fabs(p1) < 1.0 + p2; }

inline v2d biquadCascade2(BiquadPair& h, v2d x, const v2d* ab, const v2d* cd)
{
    const v2d x1 = ld2(h.x1), x2 = ld2(h.x2), y1 = ld2(h.y1), y2 = ld2(h.y2), z1 = ld2(h.z1), z2 = ld2(h.z2);
    const v2d y = ab[0] * x + ab[1] * x1 + ab[2] * x2 - ab[3] * y1 - ab[4] * y2;
    const v2d z = cd[0] * y + cd[1] * y1 + cd[2] * y2 - cd[3] * z1 - cd[4] * z2;
    st2(h.x2, x1);
    st2(h.x1, x);
    st2(h.y2, y1);
    st2(h.y1, y);
    st2(h.z2, z1);
    st2(h.z1, z);
    return z;
}

// Edge latches of one granular stage (the two channels' phasors are equal, so are the conditions).
inline void latchTimes(GrainLatches& l, bool middle, bool start, v2d time, v2d& A, v2d& B)
{
    if (middle && l.aFlag[0] == 0.0)
        st2(l.a, time);
    if (start && l.bFlag[0] == 0.0)
        st2(l.b, time);
    l.aFlag[0] = l.aFlag[1] = middle ? 1.0 : 0.0;
    l.bFlag[0] = l.bFlag[1] = start ? 1.0 : 0.0;
    A = ld2(l.a);
    B = ld2(l.b);
}

// Lines that are written and advanced together (all 1000-sample lines; the four long lines)
// share their indices, so each read position is found once for the whole group.
struct LineGroup {
    explicit LineGroup(const Delay& d)
        : length(d.length), mask(d.mask), maxLength(d.maxLength), readIndex(d.readIndex), writeIndex(d.writeIndex)
    {
    }
    DelayTap interpolated(double d) const
    {
        return DelayRules::interpolated(d, length, readIndex, writeIndex, maxLength);
    }
    long sample(double d) const { return DelayRules::sample(d, length, readIndex, writeIndex, maxLength) & mask; }
    long write()
    {
        writeIndex = readIndex;
        return writeIndex;
    }
    void advance()
    {
        ++readIndex;
        if (readIndex == length)
            readIndex = 0;
    }
    void storeTo(Delay& d) const
    {
        d.readIndex = readIndex;
        d.writeIndex = writeIndex;
    }

    long length, mask, maxLength, readIndex, writeIndex;
};

// Two crossfading grains per channel read from a line pair written this sample.
inline v2d grains(const LineGroup& lines, const double* bufL, const double* bufR, v2d A, v2d B, v2d time,
                  double glide, double w)
{
    const double maxLen = static_cast<double>(lines.maxLength);
    const v2d tA = clamp2(A + splat(glide) * (time - A), 0.0, maxLen);
    const v2d tB = clamp2(B, 0.0, maxLen);
    const double rAL = DelayRules::read(bufL, lines.mask, lines.interpolated(tA[0]));
    const double rAR = DelayRules::read(bufR, lines.mask, lines.interpolated(tA[1]));
    const double rBL = DelayRules::read(bufL, lines.mask, lines.interpolated(tB[0]));
    const double rBR = DelayRules::read(bufR, lines.mask, lines.interpolated(tB[1]));
    const double wp = w + glide * (1.0 - w);
    return pair(rAL, rAR) * splat(wp) + pair(rBL, rBR) * splat(1.0 - wp);
}

// Lookahead limiters on pairs of signals: the level's envelope, a crossfade towards it over the
// lookahead, and the gain that holds the pair read n samples back at -offset dB. The four
// limiters of a sample are computed together, their levels and gains two by two.
struct LimiterInput {
    double a, b;     // the pair written into the signal lines this sample
    double old;      // the envelope written n samples earlier
    double n;        // lookahead
    double riseMul;  // 1 / n as written
    double offset;
};

[[gnu::always_inline]] inline void limiters(LimiterState* const* st, const LimiterInput* in, double* envOut,
                                            double* gainOut)
{
    using gen_pairmath::v4d;
    const v4d level = {maxd(std::fabs(in[0].a), std::fabs(in[0].b)), maxd(std::fabs(in[1].a), std::fabs(in[1].b)),
                       maxd(std::fabs(in[2].a), std::fabs(in[2].b)), maxd(std::fabs(in[3].a), std::fabs(in[3].b))};
    const v4d safe = level > 0.0 ? level : v4d{} + 1.0;
    v4d lg;
    gen_pairmath::log10Quad(safe, lg);
    const v4d dB = level > 0.0 ? 20.0 * lg : v4d{} - 999.0;
    v4d reduction;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const double envl = rampConst(st[k]->env, dB[k], 1.0, 25000.0, 1.0, 4e-05);
        const double old = in[k].old;
        const double r = rampConst(st[k]->cross, old < envl ? 1.0 : 0.0, in[k].n, 1.0, in[k].riseMul, 1.0);
        reduction[k] = -0.05 * maxd(0.0, old * (1.0 - r) + envl * r + in[k].offset);
        envOut[k] = envl;
    }
    v4d gain;
    gen_pairmath::exp10Quad(reduction, gain);
    std::memcpy(gainOut, &gain, sizeof gain);
}

// Band edges of the colour stage for one colour value.
inline void colourEdges(Caches& c, double colorSm, double nyq)
{
    const double c1p = colorSm + 1.0;
    double c1 = c1p * c1p * c1p;
    if (!std::isfinite(c1))
        c1 = 0.0;
    double c2 = colorSm * colorSm * colorSm;
    if (!std::isfinite(c2))
        c2 = 0.0;
    double f1 = mind(c1 * 22000.0 + 50.0, nyq);
    double f2 = mind(c2 * 10000.0, nyq);
    f1 = f1 <= 1.0 ? 1.0 : f1;
    f2 = f2 <= 1.0 ? 1.0 : f2;
    c.flo = mind(f1, f2);
    c.fhi = maxd(f1, f2);
}

// The one-pole coefficients of the colour stage's two edges and of the two channels' band split, all
// four in one pass; only those whose input changed are stored.
[[gnu::always_inline]] inline void updateCoefficients(Caches& c, bool colour, bool band, double colorSm, v2d freqSm,
                                                      double nyq, double colourFactor, double sr)
{
    if (colour)
        colourEdges(c, colorSm, nyq);
    const v2d bandW = sr == 0.0 ? splat(0.0) : (freqSm * splat(kTwoPi)) / splat(sr);
    const gen_pairmath::v4d w = {colourFactor * c.flo, colourFactor * c.fhi, bandW[0], bandW[1]};
    gen_pairmath::v4d k, gc;
    onePoleCoefs4(w, k, gc);
    if (colour) {
        c.klo = k[0];
        c.glo = gc[0];
        c.khi = k[1];
        c.ghi = gc[1];
        c.colourKey = bitsOf(colorSm);
        c.colourSampleRate = sr;
        c.colourNyq = nyq;
        c.colourValid = true;
    }
    if (band) {
        c.bandKL = k[2];
        c.bandKR = k[3];
        c.bandGL = gc[2];
        c.bandGR = gc[3];
        c.bandKeyL = bitsOf(freqSm[0]);
        c.bandKeyR = bitsOf(freqSm[1]);
        c.bandSampleRate = sr;
        c.bandValid = true;
    }
}

enum Line : int {
    D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12, D13, D14, D15, D16, D17
};

// Lines of equal geometry share every read position, so each position is found once.
[[maybe_unused]] bool linesInStep(const Delay* D)
{
    for (int k : {D0, D1, D2, D3, D4, D5, D6, D7, D9, D12, D13, D15, D17})
        if (!D[k].sameGeometry(D[D8]))
            return false;
    for (int k : {D10, D11, D16})
        if (!D[k].sameGeometry(D[D14]))
            return false;
    return true;
}

// ---------------------------------------------------------------- the per-sample graph

[[gnu::always_inline]] inline void runGraph(State& s, const double* in1, const double* in2, double* const* out, long n)
{
    // Work on a local copy: the line buffers cannot alias it, so its values stay in registers.
    GraphState g = s.g;
    Caches& c = s.caches;
    const double* T = s.cosTable;
    Delay* D = s.delays;
    double* buf[kNumDelays];
    for (int k = 0; k < kNumDelays; ++k)
        buf[k] = D[k].buffer;
    LineGroup shortLines(D[D8]);
    LineGroup longLines(D[D14]);
    auto param = [&s](int i) { return s.params[i].load(std::memory_order_relaxed); };

    // Block prologue.
    const double sr = s.sampleRate;
    s.invSR = 1.0 / sr;
    const double invSR = s.invSR;
    const double fbkdamp = param(kFbkdamp);
    const double rdiv = 1.0 / maxd(std::fabs(fbkdamp), 1.0);
    const double predelay = sr * 0.001 * 5.805;
    const double nyq = std::trunc(sr * 0.5);

    const double prefilter = param(kPrefilter);
    const double feedback = param(kFeedback);
    const double freq = param(kFreq);
    const v2d pfTarget = splat(prefilter * kSlowGlideShare);
    const double fbTarget = feedback * kSlowGlideShare;
    const v2d freqTarget = splat((freq <= 1.0 ? 1.0 : mind(freq, nyq)) * kSlowGlideShare);

    const double color = param(kColor);
    const double inmult = param(kInmult);
    const v2d limit = splat(param(kLimit));
    const double outmult = param(kOutmult);
    const double panfreq = param(kPanfreq);
    const double grainfreq = param(kGrainfreq);
    const double grainfreq1 = param(kGrainfreq1);

    {
        const double ab[5] = {param(kA0), param(kA1), param(kA2), param(kB1), param(kB2)};
        const double cd[5] = {param(kC0), param(kC1), param(kC2), param(kD1), param(kD2)};
        // A set torn between two writers can put the poles outside the unit circle; such a set
        // would ring up to infinity, so the last set that was stable stays in use.
        if (polesInside(ab[3], ab[4]))
            std::memcpy(g.stableAB, ab, sizeof ab);
        if (polesInside(cd[3], cd[4]))
            std::memcpy(g.stableCD, cd, sizeof cd);
    }
    v2d AB[5], CD[5];
    for (int k = 0; k < 5; ++k) {
        AB[k] = splat(g.stableAB[k]);
        CD[k] = splat(g.stableCD[k]);
    }

    if (!(bitsOf(c.colourSampleRate) == bitsOf(sr) && bitsOf(c.colourNyq) == bitsOf(nyq)))
        c.colourValid = false;
    if (bitsOf(c.bandSampleRate) != bitsOf(sr))
        c.bandValid = false;
    if (bitsOf(c.scrubScale) != bitsOf(g.oscScale[0]))
        c.scrubValid = false;

    const double colourFactor = sr == 0.0 ? 0.0 : kTwoPi / sr;

    Spline noiseSpline = splineOf(g.noisePoints);
    Spline panSplineA = splineOf(g.panPointsA);
    Spline panSplineB = splineOf(g.panPointsB);

    for (long i = 0; i < n; ++i) {
        const double x1 = in1[i];
        const double x2 = in2[i];

        // Input envelope and duck/gate value
        const double outSm = glide(g.outSm, param(kOutgain), 0.999);
        const double inSm = glide(g.inSm, param(kIngain), 0.999);
        const double threshSm = glide(g.threshSm, param(kThresh), 0.999);
        const double relSm = glide(g.relSm, param(kRelease), 0.999);

        const double a = std::fabs((x1 + x2) * 0.5);
        const double kEnv = a > g.env ? 1.0 : 1.0 / maxd(std::fabs(relSm), 1.0);
        const double env = g.env + (a - g.env) * kEnv;
        double q = g.gate;
        if (q == 0.0) {
            if (env >= threshSm)
                q = 1.0;
        } else if (q == 1.0) {
            if (env <= threshSm * 0.5)
                q = 0.0;
        }
        const double eDiv = g.expGate < q ? maxd(std::fabs(0.1 * relSm), 1.0) : maxd(std::fabs(relSm), 1.0);
        const double e = g.expGate + (q - g.expGate) / eDiv;
        const double lin = rampVar(g.linGate, q, maxd(0.1 * relSm, 1.0), maxd(relSm, 1.0));
        const double gsel = param(kExplin) != 0.0 ? e : lin;
        const double g2 = param(kDuckgate) != 0.0 ? gsel : 1.0 - gsel;

        // Delay-time modulator
        const double randSm = glide(g.randSm, param(kRandfact), 0.999);
        const double del1Sm = glide(g.del1Sm, param(kDel1), 0.999);
        const double del2Sm = glide(g.del2Sm, param(kDel2), 0.999);
        const double delaymodSm = glide(g.delaymodSm, param(kDelaymod), 0.999);

        const double scrubfreq = param(kScrubfreq);
        const double cv = cosLookup(T, g.oscPhase[0]);
        if (!c.scrubValid || bitsOf(c.scrubFreq) != bitsOf(scrubfreq)) {
            c.scrubInc = toPhase(g.oscScale[0] * scrubfreq);
            c.scrubFreq = scrubfreq;
            c.scrubScale = g.oscScale[0];
            c.scrubValid = true;
        }
        g.oscPhase[0] += c.scrubInc;
        const double nz = noise.next();
        const double p = wrap01(g.noisePhase + scrubfreq * invSR);
        if (p - g.noisePhase < 0.0) {
            shiftIn(g.noisePoints, nz);
            noiseSpline = splineOf(g.noisePoints);
        }
        const double m = ((splineAt(noiseSpline, p) - cv) * randSm + cv + 1.0) * 0.5;

        // Pre-delay (D8 and D15 are read before their write)
        const DelayTap preTap = shortLines.interpolated(predelay);
        const double preL = DelayRules::read(buf[D8], shortLines.mask, preTap) * inSm;
        const double preR = DelayRules::read(buf[D15], shortLines.mask, preTap) * inSm;

        // Feedback activity
        const double present = (fbkdamp == 0.0 || std::fabs(preL) + std::fabs(preR) > 0.0) ? 1.0 : 0.0;
        const double act = g.act + (present - g.act) * (g.act < present ? 0.1 : rdiv);

        // Duck/gate gain
        const double gaSm = glide(g.gaSm, param(kGateatten), 0.999);
        const double G = (std::isfinite(g2) ? g2 : 0.0) * (1.0 - gaSm) + gaSm;

        // First granular stage
        const double glideSm = glide(g.glideSm, param(kGlide), 0.999);
        const double crossSm = glide(g.crossSm, param(kCross), 0.999);
        const double stereoSm = glide(g.stereoSm, param(kStereomode), 0.999);

        const double mt = std::isfinite(m) ? m : 0.0;
        const double timeL = del1Sm + mt * (del2Sm - del1Sm);
        const double mirror = del2Sm + mt * (del1Sm - del2Sm);
        const double timeR = timeL + delaymodSm * (mirror - timeL);
        const v2d time = pair(timeL, timeR);

        // The two channels' grain phasors run at the same rate from the same start: one value.
        const double u = wrap01(g.grainPhase[0] + grainfreq * invSR);
        v2d A1, B1;
        latchTimes(g.latch1, u > 0.5, u - g.grainPhase[0] < 0.0, time, A1, B1);

        const v2d fbHist1 = ld2(g.fbHist1);
        {
            const long w = longLines.write();
            buf[D14][w] = preL + fbHist1[0];
            buf[D11][w] = preR + fbHist1[1];
        }
        const v2d grain = grains(longLines, buf[D14], buf[D11], A1, B1, time, glideSm, windowOf(T, u));

        // Biquad cascade
        const v2d bq = biquadCascade2(g.bq1, grain, AB, CD);

        // Prefilter mix
        const v2d pf1 = ld2(g.pf1) * splat(0.9995) + pfTarget;
        const v2d pf1c = clamp2(pf1, 0.0, 1.0);
        const v2d mix1 = grain * (splat(1.0) - pf1c) + bq * pf1c;

        // First-stage feedback
        const double fbSm = g.fbSm * 0.9995 + fbTarget;
        const double gfSm = glide(g.gfSm, param(kGatefbk), 0.999);
        const double fbGain = (1.0 + gfSm * (G - 1.0)) * fbSm * act;
        const v2d bqSwap = v2d{bq[1], bq[0]};
        const v2d f = splat(fbGain) * (bq + splat(crossSm) * (bqSwap - bq));

        const long tap15 = shortLines.sample(15.0);
        const long tap120 = shortLines.sample(120.0);

        // Colour stage
        const double colorSm = glide(g.colorSm, color, 0.9995);
        const double inmultSm = glide(g.inmultSm, inmult, 0.999);
        const double outmultSm = glide(g.outmultSm, outmult, 0.999);
        const v2d limitSm = (ld2(g.limitSm) - limit) * splat(0.9995) + limit;
        const v2d freqSm = ld2(g.freqSm) * splat(0.9995) + freqTarget;
        {
            const bool colourStale = !c.colourValid || c.colourKey != bitsOf(colorSm);
            const bool bandStale = !c.bandValid || c.bandKeyL != bitsOf(freqSm[0]) || c.bandKeyR != bitsOf(freqSm[1]);
            if (__builtin_expect(colourStale || bandStale, 0))
                updateCoefficients(c, colourStale, bandStale, colorSm, freqSm, nyq, colourFactor, sr);
        }
        const v2d klo = splat(c.klo), glo = splat(c.glo), khi = splat(c.khi), ghi = splat(c.ghi);
        ColourPair& cf = g.colour;
        const v2d lp = lowpass2(lowpass2(mix1, cf.lpHi1, ghi), cf.lpHi2, ghi);
        const v2d low = lowpass2(lowpass2(lp, cf.lpLo1, glo), cf.lpLo2, glo);
        const v2d mid = allpass2(lp, cf.apLoMid, klo) - low;
        const v2d high = allpass2(allpass2(mix1, cf.apHi, khi) - lp, cf.apLoHigh, klo);
        const v2d d = splat(inmultSm) * mid;
        const v2d lim = clamp2(limitSm, 0.0, 1.0);
        const v2d arg = (splat(1.0) - lim) * d + lim * clamp2(d, -1.570796, 1.570796);
        const v2d sine = (v2d)gen_pairmath::sinCosPair((__m128d)arg).sin;
        const v2d X = (low + splat(outmultSm) * sine) + high;
        const double XL = X[0], XR = X[1];

        const v2d fbHist2 = ld2(g.fbHist2);
        {
            const long w = longLines.write();
            buf[D16][w] = stereoSm * XL + (1.0 - stereoSm) * XR + fbHist2[0];
            buf[D10][w] = stereoSm * XR + (1.0 - stereoSm) * XL + fbHist2[1];
        }

        // Second granular stage
        const double v = wrap01(g.grain2Phase[0] + grainfreq1 * invSR);
        v2d A2, B2;
        latchTimes(g.latch2, v > 0.5, v - g.grain2Phase[0] < 0.0, time, A2, B2);
        const v2d grain2 = grains(longLines, buf[D16], buf[D10], A2, B2, time, glideSm, windowOf(T, v));

        // Second-stage filters and feedback
        const v2d bq2 = biquadCascade2(g.bq2, grain2, AB, CD);
        const v2d pf2 = ld2(g.pf2) * splat(0.9995) + pfTarget;
        const v2d pf2c = clamp2(pf2, 0.0, 1.0);
        const v2d mix2 = grain2 * (splat(1.0) - pf2c) + bq2 * pf2c;
        const v2d bq2Swap = v2d{bq2[1], bq2[0]};
        const v2d f2 = splat(fbGain) * (bq2 + splat(crossSm) * (bq2Swap - bq2));


        // Random panner and stage mix
        const double nzA = noise.next();
        const double nzB = noise.next();
        const double panA = wrap01(g.panPhaseA + panfreq * invSR);
        if (panA - g.panPhaseA < 0.0) {
            shiftIn(g.panPointsA, nzA);
            panSplineA = splineOf(g.panPointsA);
        }
        const double pA = splineAt(panSplineA, panA) * 0.5 + 0.5;
        const double panB = wrap01(g.panPhaseB + panfreq * invSR);
        if (panB - g.panPhaseB < 0.0) {
            shiftIn(g.panPointsB, nzB);
            panSplineB = splineOf(g.panPointsB);
        }
        const double pB = splineAt(panSplineB, panB) * 0.5 + 0.5;

        const double w2 = clampd(10.0 * fbGain, 0.0, 1.0);
        const double SA = XL, SB = w2 * mix2[1], SC = XR, SD = w2 * mix2[0];
        const double wetL = (SA + SB) + stereoSm * ((pA * SA + (1.0 - pA) * SB + pB * SC + (1.0 - pB) * SD) - (SA + SB));
        const double wetR =
            (SC + SD) + stereoSm * (((1.0 - pA) * SA + pA * SB + (1.0 - pB) * SC + pB * SD) - (SC + SD));
        const v2d wet2 = pair(wetL, wetR);

        // DC blocker
        const v2d dc = wet2 - ld2(g.dcIn) + splat(0.9997) * ld2(g.dcOut);

        // Band split
        const v2d bandG = pair(c.bandGL, c.bandGR), bandK = pair(c.bandKL, c.bandKR);
        const v2d lowBand = lowpass2(lowpass2(dc, g.band.lp1, bandG), g.band.lp2, bandG);
        const v2d highBand = allpass2(dc, g.band.ap, bandK) - lowBand;

        // Dry/wet law
        const double dwSm = glide(g.dwSm, param(kDrywet), 0.999);
        const double dry = clampd(2.0 - 2.0 * dwSm, 0.0, 1.0);
        const double wet = clampd(2.0 * dwSm, 0.0, 1.0);

        // Limiters: the first-stage and second-stage feedback limiters (-0.5 dBFS,
        // 15 samples of lookahead) and the low-band (-6 dBFS) and high-band ("ceiling") limiters
        // with 120 samples of lookahead. None depends on another's result within the sample.
        LimiterState* const limiterStates[4] = {&g.lim1, &g.lim2, &g.limLow, &g.limHigh};
        const LimiterInput limiterInputs[4] = {
            {f[0], f[1], buf[D17][tap15], 15.0, 0.066666666666667, 0.5},
            {f2[0], f2[1], buf[D5][tap15], 15.0, 0.066666666666667, 0.5},
            {lowBand[0], lowBand[1], buf[D7][tap120], 120.0, 0.0083333333333333, 6.0},
            {highBand[0], highBand[1], buf[D6][tap120], 120.0, 0.0083333333333333, -param(kCeiling)},
        };
        double limEnv[4], limGain[4];
        limiters(limiterStates, limiterInputs, limEnv, limGain);
        const double env1 = limEnv[0], env2 = limEnv[1], envLow = limEnv[2], envHigh = limEnv[3];
        const double gain1 = limGain[0], gain2 = limGain[1], gainLow = limGain[2], gainHigh = limGain[3];
        const v2d fbHist1New = pair(buf[D4][tap15], buf[D9][tap15]) * splat(gain1);
        const v2d fbHist2New = pair(buf[D3][tap15], buf[D0][tap15]) * splat(gain2);
        const v2d lowLim = pair(buf[D1][tap120], buf[D2][tap120]) * splat(gainLow);
        const v2d highLim = pair(buf[D12][tap120], buf[D13][tap120]) * splat(gainHigh);

        const v2d outLR = (pair(x1, x2) * splat(dry) + (lowLim + highLim) * splat(wet) * splat(G)) * splat(outSm);

        // End of the sample: line writes, memories, advances, outputs.
        {
            const long w = shortLines.write();
            buf[D8][w] = x1;
            buf[D15][w] = x2;
            buf[D4][w] = f[0];
            buf[D9][w] = f[1];
            buf[D17][w] = env1;
            buf[D3][w] = f2[0];
            buf[D0][w] = f2[1];
            buf[D5][w] = env2;
            buf[D1][w] = lowBand[0];
            buf[D2][w] = lowBand[1];
            buf[D7][w] = envLow;
            buf[D12][w] = highBand[0];
            buf[D13][w] = highBand[1];
            buf[D6][w] = envHigh;
        }

        g.outSm = outSm;
        g.inSm = inSm;
        g.threshSm = threshSm;
        g.relSm = relSm;
        g.env = env;
        g.gate = q;
        g.expGate = e;
        g.randSm = randSm;
        g.del1Sm = del1Sm;
        g.del2Sm = del2Sm;
        g.delaymodSm = delaymodSm;
        g.noisePhase = p;
        g.act = act;
        g.gaSm = gaSm;
        g.glideSm = glideSm;
        g.crossSm = crossSm;
        g.stereoSm = stereoSm;
        g.grainPhase[0] = g.grainPhase[1] = u;
        g.grain2Phase[0] = g.grain2Phase[1] = v;
        g.fbSm = fbSm;
        g.gfSm = gfSm;
        g.colorSm = colorSm;
        g.inmultSm = inmultSm;
        g.outmultSm = outmultSm;
        g.panPhaseA = panA;
        g.panPhaseB = panB;
        g.dwSm = dwSm;
        st2(g.pf1, pf1);
        st2(g.pf2, pf2);
        st2(g.limitSm, limitSm);
        st2(g.freqSm, freqSm);
        st2(g.fbHist1, fbHist1New);
        st2(g.fbHist2, fbHist2New);
        st2(g.dcIn, wet2);
        st2(g.dcOut, dc);
        st2(g.latch1.a, A1);
        st2(g.latch1.b, B1);
        st2(g.latch2.a, A2);
        st2(g.latch2.b, B2);

        shortLines.advance();
        longLines.advance();

        if (i == n - 1) {
            Probe& pr = s.probe;
            pr.env = env;
            pr.gate = q;
            pr.expGate = e;
            pr.linGate = lin;
            pr.g2 = g2;
            pr.G = G;
            pr.m = m;
            pr.act = act;
            pr.timeL = timeL;
            pr.timeR = timeR;
            pr.fbGain = fbGain;
            pr.w2 = w2;
            pr.colourLow = c.flo;
            pr.colourHigh = c.fhi;
            pr.panA = pA;
            pr.panB = pB;
            pr.gainFb1 = gain1;
            pr.gainFb2 = gain2;
            pr.gainLow = gainLow;
            pr.gainHigh = gainHigh;
            st2(pr.fbHist1, fbHist1New);
            st2(pr.fbHist2, fbHist2New);
            st2(pr.lowLim, lowLim);
            st2(pr.highLim, highLim);
            st2(pr.mix1, mix1);
            st2(pr.colour, X);
            st2(pr.mix2, mix2);
            st2(pr.wet, wet2);
            st2(pr.dc, dc);
        }

        out[0][i] = outLR[0];
        out[1][i] = outLR[1];
        out[2][i] = preL;
        out[3][i] = preR;
        out[4][i] = g2;
        out[5][i] = m;
    }
    s.g = g;
    for (int k = 0; k < kNumDelays; ++k)
        (k == D10 || k == D11 || k == D14 || k == D16 ? longLines : shortLines).storeTo(D[k]);
}

// The graph for every x86-64 machine, and the same built for x86-64-v3 (AVX2: the four limiters'
// maths four wide). Both give the same results bit for bit: fused multiply-adds stay off.
void runBlock(State& s, const double* in1, const double* in2, double* const* out, long n)
{
    runGraph(s, in1, in2, out, n);
}

[[gnu::target("arch=x86-64-v3")]] void runBlockV3(State& s, const double* in1, const double* in2, double* const* out,
                                                 long n)
{
    runGraph(s, in1, in2, out, n);
}

} // namespace

Kernel kernelFor(bool x86_64_v3) { return x86_64_v3 ? runBlockV3 : runBlock; }

// ---------------------------------------------------------------- processor level

// The features one by one rather than the level's name: GCC's __builtin_cpu_supports knows
// "x86-64-v3", clang's does not, and neither names every feature of the level.
bool hasX86_64V3(const CpuFeatureWords& w)
{
    const auto all = [](std::uint64_t word, std::initializer_list<int> bits) {
        for (int b : bits)
            if (((word >> b) & 1u) == 0)
                return false;
        return true;
    };
    // cpuid 1, edx: FPU, CX8, CMOV, MMX, FXSR, SSE, SSE2; cpuid 0x80000001, edx: LM. (SYSCALL is left
    // out: some processors report it only to 64-bit code, and this code is that.)
    const bool baseline = all(w.leaf1Edx, {0, 8, 15, 23, 24, 25, 26}) && all(w.ext1Edx, {29});
    // cpuid 1, ecx: SSE3, SSSE3, CX16, SSE4.1, SSE4.2, POPCNT; cpuid 0x80000001, ecx: LAHF/SAHF.
    const bool v2 = all(w.leaf1Ecx, {0, 9, 13, 19, 20, 23}) && all(w.ext1Ecx, {0});
    // cpuid 1, ecx: FMA, MOVBE, XSAVE, OSXSAVE, AVX, F16C; cpuid 7, ebx: BMI1, AVX2, BMI2;
    // cpuid 0x80000001, ecx: LZCNT.
    const bool v3Features = all(w.leaf1Ecx, {12, 22, 26, 27, 28, 29}) && all(w.leaf7Ebx, {3, 5, 8})
                            && all(w.ext1Ecx, {5});
    // The AVX registers are only usable where the system saves the SSE and AVX state (XCR0 bits 1, 2).
    const bool avxState = all(w.xcr0, {1, 2});
    return baseline && v2 && v3Features && avxState;
}

CpuFeatureWords readCpuFeatureWords()
{
    CpuFeatureWords w;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // (clang's __get_cpuid_max returns int, GCC's unsigned.)
    const auto maxLeaf = static_cast<unsigned>(__get_cpuid_max(0, nullptr));
    if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        w.leaf1Ecx = c;
        w.leaf1Edx = d;
    }
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        w.leaf7Ebx = b;
    }
    const auto maxExtendedLeaf = static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr));
    if (maxExtendedLeaf >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
        w.ext1Ecx = c;
        w.ext1Edx = d;
    }
    // xgetbv faults where the system has not enabled it (OSXSAVE clear).
    if ((w.leaf1Ecx >> 27) & 1u) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        w.xcr0 = (static_cast<std::uint64_t>(hi) << 32) | lo;
    }
#endif
    return w;
}

bool cpuHasX86_64V3()
{
    static const bool has = hasX86_64V3(readCpuFeatureWords());
    return has;
}

// ---------------------------------------------------------------- state

void State::reset(double sr, int vs)
{
    errorCode = kErrorNone;
    vectorSize = vs;
    sampleRate = sr;

    const double longLine = sr * 8.0;
    const long longAsked = longLine > 4.0e18 ? static_cast<long>(4.0e18) : (longLine > 0.0 ? static_cast<long>(longLine) : 0);
    for (int k = 0; k < kNumDelays; ++k)
        delays[k].reset("", kLineLengths[k] != 0 ? kLineLengths[k] : longAsked);

    for (auto& p : params)
        p.store(0.0, std::memory_order_relaxed);
    g = GraphState{};
    caches = Caches{};
    probe = Probe{};

    invSR = 1.0 / sr;
    for (int k = 0; k < 5; ++k) {
        g.oscPhase[k] = 0;
        g.oscScale[k] = 4294967296.0 / sr;
    }

    // A state whose memory is short never runs: every lookup of the graph assumes the full table
    // and lines of the asked size.
    memoryShort = cosTable == nullptr;
    for (const Delay& d : delays)
        memoryShort = memoryShort || !d.usable();
    if (memoryShort)
        errorCode = kErrorMemory;
}

CommonState* create(double sampleRate, long vectorSize)
{
    void* mem = allocateZeroed(sizeof(State));
    if (mem == nullptr) {
        reportError("out of memory");
        return nullptr;
    }
    State* s = new (mem) State();
    s->kernel = kernelFor(cpuHasX86_64V3());

    s->cosTable = static_cast<double*>(allocateZeroed(sizeof(double) * kCosTableSize));
    if (s->cosTable == nullptr) {
        reportError("out of memory");
    } else {
        for (int i = 0; i < kCosTableSize; ++i)
            s->cosTable[i] = std::cos(2.0 * 3.141592653589793 * i / 16384.0);
    }
    s->reset(sampleRate, static_cast<int>(vectorSize));

    s->inputNames = gen_kernel_innames;
    s->outputNames = gen_kernel_outnames;
    s->inputCount = kNumInputs;
    s->outputCount = kNumOutputs;
    s->sampleRate = sampleRate;
    s->vectorSize = static_cast<int>(vectorSize);
    s->numParams = kNumParams;
    for (int k = 0; k < kNumParams; ++k) {
        GenParameterInfo& info = s->paramInfo[k];
        info.initialValue = s->params[k].load(std::memory_order_relaxed);
        info.initialRef = nullptr;
        info.hasInputRange = false;
        info.hasClampRange = true;
        info.inputLow = 0.0;
        info.inputHigh = 1.0;
        info.clampLow = kParamRanges[k].lo;
        info.clampHigh = kParamRanges[k].hi;
        info.name = kParamRanges[k].name;
        info.unitText = "";
        info.kind = 0;
        info.curve = 0.0;
    }
    return s;
}

void destroy(CommonState* state)
{
    if (state == nullptr)
        return;
    State* s = static_cast<State*>(state);
    for (Delay& d : s->delays)
        d.release();
    releaseMemory(s->cosTable);
    s->~State();
    releaseMemory(s);
}

void reset(CommonState* state, double sampleRate, long vectorSize)
{
    if (state != nullptr)
        static_cast<State*>(state)->reset(sampleRate, static_cast<int>(vectorSize));
}

void setparameter(CommonState* state, long index, double value, void* /*ref*/)
{
    // NaN has no place in a range to clamp it to; keeping the previous value stops it from reaching the
    // feedback paths, where it would never leave.
    if (state == nullptr || index < 0 || index >= kNumParams || std::isnan(value))
        return;
    const ParamRange& range = kParamRanges[index];
    const double v = value < range.lo ? range.lo : (value > range.hi ? range.hi : value);
    static_cast<State*>(state)->params[index].store(v, std::memory_order_relaxed);
}

double getparameter(CommonState* state, long index)
{
    if (state == nullptr || index < 0 || index >= kNumParams)
        return 0.0;
    return static_cast<State*>(state)->params[index].load(std::memory_order_relaxed);
}

int process(CommonState* state, double** inputs, double** outputs, long n)
{
    if (state == nullptr)
        return kErrorNullChannel;
    State* s = static_cast<State*>(state);
    s->vectorSize = static_cast<int>(n);
    if (s->errorCode != kErrorNone)
        return s->errorCode;
    bool missing = inputs == nullptr || outputs == nullptr;
    for (int k = 0; !missing && k < kNumInputs; ++k)
        missing = inputs[k] == nullptr;
    for (int k = 0; !missing && k < kNumOutputs; ++k)
        missing = outputs[k] == nullptr;
    if (missing) {
        s->errorCode = kErrorNullChannel;
        return s->errorCode;
    }
    assert(linesInStep(s->delays));
    // Flush-to-zero and denormals-are-zero for the block: no value the graph keeps can become
    // subnormal and slow the following samples down. The caller's mode comes back afterwards.
    const unsigned int callerMode = _mm_getcsr();
    _mm_setcsr(callerMode | 0x8040u);
    s->kernel(*s, inputs[0], inputs[1], outputs, n);
    _mm_setcsr(callerMode);
    return kErrorNone;
}

void setKernel(CommonState* state, Kernel kernel)
{
    if (state != nullptr && kernel != nullptr)
        static_cast<State*>(state)->kernel = kernel;
}

int errorCode(const CommonState* state)
{
    return state == nullptr ? kErrorNullChannel : static_cast<const State*>(state)->errorCode;
}

int num_params() { return kNumParams; }

const char* getparametername(CommonState* /*state*/, long index)
{
    if (index < 0 || index >= kNumParams)
        return nullptr;
    return kParamRanges[index].name;
}

Inspection inspect(const CommonState* state)
{
    Inspection in{};
    if (state == nullptr)
        return in;
    const State* s = static_cast<const State*>(state);
    for (int k = 0; k < kNumDelays; ++k) {
        in.lineLength[k] = s->delays[k].length;
        in.lineMaxLength[k] = s->delays[k].maxLength;
        in.lineUsable[k] = s->delays[k].usable();
    }
    in.memoryShort = s->memoryShort;
    in.hasCosTable = s->cosTable != nullptr;
    in.probe = s->probe;
    return in;
}

} // namespace gen_exported
