#include "engine/gen_exported.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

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

struct ParamSpec {
    const char* name;
    double lo, hi;
};

constexpr ParamSpec kParamSpecs[kNumParams] = {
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

constexpr double kFormB = 0.00049999999999994;
constexpr double kTwoPi = 6.2831853071796;

inline double maxd(double a, double b) { return a < b ? b : a; }
inline double mind(double a, double b) { return b < a ? b : a; }
inline double clampd(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Subnormals are stored as 0 so they never slow the next sample down.
inline double flush(double x) { return (std::fabs(x) < 2.2250738585072014e-308 && x != 0.0) ? 0.0 : x; }

inline std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double smoothA(double h, double target, double k) { return (h - target) * k + target; }
inline double smoothB(double h, double scaledTarget) { return h * 0.9995 + scaledTarget; }

inline double wrap01(double v)
{
    double r = v - std::floor(v);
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

inline double catmullRom(const double* p, double a)
{
    const double c0 = p[1];
    const double c1 = 0.5 * (p[2] - p[0]);
    const double c2 = p[0] - 2.5 * p[1] + 2.0 * p[2] - 0.5 * p[3];
    const double c3 = 0.5 * (p[3] - p[0]) + 1.5 * (p[1] - p[2]);
    return ((c3 * a + c2) * a + c1) * a + c0;
}

inline void shiftIn(double* p, double x)
{
    p[0] = p[1];
    p[1] = p[2];
    p[2] = p[3];
    p[3] = x;
}

// Edge latch: takes `value` on the sample `condition` becomes true.
inline double latch(Latch& l, bool condition, double value)
{
    if (condition && l.flag == 0.0)
        l.value = value;
    l.flag = condition ? 1.0 : 0.0;
    return l.value;
}

inline void storeRamp(RampState& r, double v) { r.v = flush(v); }

// Ramp with constant rise and fall, the divisions done as multiplications by their reciprocals.
inline double rampConst(RampState& r, double x, double rise, double fall, double riseMul, double fallMul)
{
    double v;
    if (x != r.target || rise != r.rise || fall != r.fall) {
        r.target = flush(x);
        r.rise = rise;
        r.fall = fall;
        const double diff = x - r.v;
        const double inc = diff > 0.0 ? diff * riseMul : diff * fallMul;
        r.inc = flush(inc);
        r.cnt = 1.0;
        r.dir = diff > 0.0 ? 1.0 : -1.0;
        v = r.v + inc;
    } else if ((r.dir > 0.0 && r.cnt < rise) || (r.dir <= 0.0 && r.cnt < fall)) {
        v = r.v + r.inc;
        r.cnt = r.cnt + 1.0;
    } else {
        v = x;
    }
    storeRamp(r, v);
    return v;
}

// Ramp whose rise and fall change at run time.
inline double rampVar(RampState& r, double x, double rise, double fall)
{
    double v;
    if (x != r.target || rise != r.rise || fall != r.fall) {
        r.target = flush(x);
        r.rise = flush(rise);
        r.fall = flush(fall);
        const double diff = x - r.v;
        double inc;
        if (diff > 0.0)
            inc = rise != 0.0 ? diff / rise : 0.0;
        else
            inc = fall != 0.0 ? diff / fall : 0.0;
        r.inc = flush(inc);
        r.cnt = 1.0;
        r.dir = diff > 0.0 ? 1.0 : -1.0;
        v = r.v + inc;
    } else if ((r.dir > 0.0 && r.cnt < rise) || (r.dir <= 0.0 && r.cnt < fall)) {
        v = r.v + r.inc;
        r.cnt = r.cnt + 1.0;
    } else {
        v = x;
    }
    storeRamp(r, v);
    return v;
}

// One-pole coefficients for an angle in radians per sample.
inline void onePoleCoefs(double w, double& k, double& gc)
{
    const double sn = std::sin(w);
    const double cs = std::cos(w);
    k = cs == 0.0 ? 0.0 : (sn - 1.0) / cs;
    gc = (k + 1.0) * 0.5;
}

inline double lowpass(double x, double& s, double gc)
{
    const double v = (x - s) * gc;
    const double y = s + v;
    s = y + v;
    return y;
}

inline double allpass(double x, double& s, double k)
{
    const double v = x - k * s;
    const double y = s + k * v;
    s = v;
    return y;
}

// Biquad pair whose poles lie strictly inside the unit circle.
inline bool polesInside(double p1, double p2) { return std::fabs(p2) < 1.0 && std::fabs(p1) < 1.0 + p2; }

inline double biquadCascade(BiquadCascade& h, double x, const double* ab, const double* cd)
{
    const double y = ab[0] * x + ab[1] * h.x1 + ab[2] * h.x2 - ab[3] * h.y1 - ab[4] * h.y2;
    const double z = cd[0] * y + cd[1] * h.y1 + cd[2] * h.y2 - cd[3] * h.z1 - cd[4] * h.z2;
    h.x2 = h.x1;
    h.x1 = flush(x);
    h.y2 = h.y1;
    h.y1 = flush(y);
    h.z2 = h.z1;
    h.z1 = flush(z);
    return z;
}

// Lookahead limiter on the pair (a, b): returns the gain for the pair read `n` samples back and
// hands out the envelope that is written into the envelope line at the end of the sample.
inline double limiterGain(LimiterState& st, Memo& logMemo, Memo& gainMemo, double a, double b, const Delay& envLine, double n,
                          double riseMul, double offset, double& envOut)
{
    const double level = maxd(std::fabs(a), std::fabs(b));
    double dB;
    if (level > 0.0) {
        const std::uint64_t key = bitsOf(level);
        if (!logMemo.valid || logMemo.key != key) {
            logMemo.value = 20.0 * std::log10(level);
            logMemo.key = key;
            logMemo.valid = true;
        }
        dB = logMemo.value;
    } else {
        dB = -999.0;
    }
    const double envl = rampConst(st.env, dB, 1.0, 25000.0, 1.0, 4e-05);
    const double old = envLine.readSample(n);
    const double r = rampConst(st.cross, old < envl ? 1.0 : 0.0, n, 1.0, riseMul, 1.0);
    const double reduction = maxd(0.0, old * (1.0 - r) + envl * r + offset);
    const std::uint64_t key = bitsOf(reduction);
    if (!gainMemo.valid || gainMemo.key != key) {
        gainMemo.value = std::pow(10.0, -0.05 * reduction);
        gainMemo.key = key;
        gainMemo.valid = true;
    }
    envOut = envl;
    return gainMemo.value;
}

enum Line : int {
    D0, D1, D2, D3, D4, D5, D6, D7, D8, D9, D10, D11, D12, D13, D14, D15, D16, D17
};


// ---------------------------------------------------------------- the per-sample graph

void runBlock(State& s, const double* in1, const double* in2, double* const* out, long n)
{
    GraphState& g = s.g;
    Caches& c = s.caches;
    const double* T = s.cosTable;
    Delay* D = s.delays;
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
    const double pfTarget = prefilter * kFormB;
    const double fbTarget = feedback * kFormB;
    const double freqTarget = (freq <= 1.0 ? 1.0 : mind(freq, nyq)) * kFormB;

    const double color = param(kColor);
    const double inmult = param(kInmult);
    const double limit = param(kLimit);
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
    const double* AB = g.stableAB;
    const double* CD = g.stableCD;

    if (!(c.colourValid && bitsOf(c.colourSampleRate) == bitsOf(sr) && bitsOf(c.colourNyq) == bitsOf(nyq)))
        c.colourValid = false;
    if (!(bitsOf(c.bandSampleRate) == bitsOf(sr))) {
        c.bandValidL = false;
        c.bandValidR = false;
    }
    if (!(c.scrubValid && bitsOf(c.scrubScale) == bitsOf(g.oscScale[0])))
        c.scrubValid = false;

    const double colourFactor = sr == 0.0 ? 0.0 : kTwoPi / sr;

    for (long i = 0; i < n; ++i) {
        const double x1 = in1[i];
        const double x2 = in2[i];

        // S1 input envelope and duck/gate value
        const double outSm = smoothA(g.outSm, param(kOutgain), 0.999);
        const double inSm = smoothA(g.inSm, param(kIngain), 0.999);
        const double threshSm = smoothA(g.threshSm, param(kThresh), 0.999);
        const double relSm = smoothA(g.relSm, param(kRelease), 0.999);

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

        // S2 delay-time modulator
        const double randSm = smoothA(g.randSm, param(kRandfact), 0.999);
        const double del1Sm = smoothA(g.del1Sm, param(kDel1), 0.999);
        const double del2Sm = smoothA(g.del2Sm, param(kDel2), 0.999);
        const double delaymodSm = smoothA(g.delaymodSm, param(kDelaymod), 0.999);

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
        if (p - g.noisePhase < 0.0)
            shiftIn(g.noisePoints, nz);
        const double spline = catmullRom(g.noisePoints, p);
        const double m = ((spline - cv) * randSm + cv + 1.0) * 0.5;

        // S3 pre-delay
        const double preL = D[D8].readInterpolated(predelay) * inSm;
        const double preR = D[D15].readInterpolated(predelay) * inSm;

        // S4 feedback activity
        const double present = (fbkdamp == 0.0 || std::fabs(preL) + std::fabs(preR) > 0.0) ? 1.0 : 0.0;
        const double act = g.act + (present - g.act) * (g.act < present ? 0.1 : rdiv);

        // S5 duck/gate gain
        const double gaSm = smoothA(g.gaSm, param(kGateatten), 0.999);
        const double G = (std::isfinite(g2) ? g2 : 0.0) * (1.0 - gaSm) + gaSm;

        // S6 first granular stage
        const double glideSm = smoothA(g.glideSm, param(kGlide), 0.999);
        const double crossSm = smoothA(g.crossSm, param(kCross), 0.999);
        const double stereoSm = smoothA(g.stereoSm, param(kStereomode), 0.999);

        const double mt = std::isfinite(m) ? m : 0.0;
        const double timeL = del1Sm + mt * (del2Sm - del1Sm);
        const double mirror = del2Sm + mt * (del1Sm - del2Sm);
        const double timeR = timeL + delaymodSm * (mirror - timeL);

        const double uL = wrap01(g.grainPhaseL + grainfreq * invSR);
        const double uR = wrap01(g.grainPhaseR + grainfreq * invSR);
        const double AL = latch(g.latchAL, uL > 0.5, timeL);
        const double BL = latch(g.latchBL, uL - g.grainPhaseL < 0.0, timeL);
        const double AR = latch(g.latchAR, uR > 0.5, timeR);
        const double BR = latch(g.latchBR, uR - g.grainPhaseR < 0.0, timeR);

        D[D14].write(preL + g.fbHist1L);
        D[D11].write(preR + g.fbHist1R);

        double grainL, grainR;
        {
            const double maxL = static_cast<double>(D[D14].maxLength);
            const double tA = AL + glideSm * (timeL - AL);
            const double rA = D[D14].readInterpolated(clampd(tA, 0.0, maxL));
            const double rB = D[D14].readInterpolated(clampd(BL, 0.0, maxL));
            const double w = windowOf(T, uL);
            const double wp = w + glideSm * (1.0 - w);
            grainL = rA * wp + rB * (1.0 - wp);
        }
        {
            const double maxR = static_cast<double>(D[D11].maxLength);
            const double tA = AR + glideSm * (timeR - AR);
            const double rA = D[D11].readInterpolated(clampd(tA, 0.0, maxR));
            const double rB = D[D11].readInterpolated(clampd(BR, 0.0, maxR));
            const double w = windowOf(T, uR);
            const double wp = w + glideSm * (1.0 - w);
            grainR = rA * wp + rB * (1.0 - wp);
        }

        // S7 biquad cascade
        const double bqL = biquadCascade(g.bq1L, grainL, AB, CD);
        const double bqR = biquadCascade(g.bq1R, grainR, AB, CD);

        // S8 prefilter mix
        const double pf1L = smoothB(g.pf1L, pfTarget);
        const double pf1R = smoothB(g.pf1R, pfTarget);
        const double pfL = clampd(pf1L, 0.0, 1.0);
        const double pfR = clampd(pf1R, 0.0, 1.0);
        const double mix1L = grainL * (1.0 - pfL) + bqL * pfL;
        const double mix1R = grainR * (1.0 - pfR) + bqR * pfR;

        // S9 first-stage feedback
        const double fbSm = smoothB(g.fbSm, fbTarget);
        const double gfSm = smoothA(g.gfSm, param(kGatefbk), 0.999);
        const double fbGain = (1.0 + gfSm * (G - 1.0)) * fbSm * act;
        const double fL = fbGain * (bqL + crossSm * (bqR - bqL));
        const double fR = fbGain * (bqR + crossSm * (bqL - bqR));
        double env1;
        const double gain1 =
            limiterGain(g.lim1, c.limLog[0], c.limGain[0], fL, fR, D[D17], 15.0, 0.066666666666667, 0.5, env1);
        const double fbHist1L = D[D4].readSample(15.0) * gain1;
        const double fbHist1R = D[D9].readSample(15.0) * gain1;

        // S10 colour stage
        const double colorSm = smoothA(g.colorSm, color, 0.9995);
        const double inmultSm = smoothA(g.inmultSm, inmult, 0.999);
        const double outmultSm = smoothA(g.outmultSm, outmult, 0.999);
        const double limitSmL = smoothA(g.limitSmL, limit, 0.9995);
        const double limitSmR = smoothA(g.limitSmR, limit, 0.9995);
        if (!c.colourValid || c.colourKey != bitsOf(colorSm)) {
            double c1 = std::pow(colorSm + 1.0, 3.0);
            if (!std::isfinite(c1))
                c1 = 0.0;
            double c2 = std::pow(colorSm, 3.0);
            if (!std::isfinite(c2))
                c2 = 0.0;
            double f1 = mind(c1 * 22000.0 + 50.0, nyq);
            double f2 = mind(c2 * 10000.0, nyq);
            f1 = f1 <= 1.0 ? 1.0 : f1;
            f2 = f2 <= 1.0 ? 1.0 : f2;
            c.flo = mind(f1, f2);
            c.fhi = maxd(f1, f2);
            onePoleCoefs(colourFactor * c.flo, c.klo, c.glo);
            onePoleCoefs(colourFactor * c.fhi, c.khi, c.ghi);
            c.colourKey = bitsOf(colorSm);
            c.colourSampleRate = sr;
            c.colourNyq = nyq;
            c.colourValid = true;
        }
        const double klo = c.klo, glo = c.glo, khi = c.khi, ghi = c.ghi;

        auto colour = [&](ColourFilters& f, double x, double limitSm, Memo& sat) {
            const double lp = lowpass(lowpass(x, f.lpHi1, ghi), f.lpHi2, ghi);
            const double low = lowpass(lowpass(lp, f.lpLo1, glo), f.lpLo2, glo);
            const double mid = allpass(lp, f.apLoMid, klo) - low;
            const double high = allpass(allpass(x, f.apHi, khi) - lp, f.apLoHigh, klo);
            const double d = inmultSm * mid;
            const double lim = clampd(limitSm, 0.0, 1.0);
            const double arg = (1.0 - lim) * d + lim * clampd(d, -1.570796, 1.570796);
            const std::uint64_t key = bitsOf(arg);
            if (!sat.valid || sat.key != key) {
                sat.value = std::sin(arg);
                sat.key = key;
                sat.valid = true;
            }
            return (low + outmultSm * sat.value) + high;
        };
        const double XL = colour(g.colourL, mix1L, limitSmL, c.satL);
        const double XR = colour(g.colourR, mix1R, limitSmR, c.satR);

        D[D16].write(stereoSm * XL + (1.0 - stereoSm) * XR + g.fbHist2L);
        D[D10].write(stereoSm * XR + (1.0 - stereoSm) * XL + g.fbHist2R);

        // S11 second granular stage
        const double vL = wrap01(g.grain2PhaseL + grainfreq1 * invSR);
        const double vR = wrap01(g.grain2PhaseR + grainfreq1 * invSR);
        const double A2L = latch(g.latch2AL, vL > 0.5, timeL);
        const double B2L = latch(g.latch2BL, vL - g.grain2PhaseL < 0.0, timeL);
        const double A2R = latch(g.latch2AR, vR > 0.5, timeR);
        const double B2R = latch(g.latch2BR, vR - g.grain2PhaseR < 0.0, timeR);
        double grain2L, grain2R;
        {
            const double maxL = static_cast<double>(D[D16].maxLength);
            const double tA = A2L + glideSm * (timeL - A2L);
            const double rA = D[D16].readInterpolated(clampd(tA, 0.0, maxL));
            const double rB = D[D16].readInterpolated(clampd(B2L, 0.0, maxL));
            const double w = windowOf(T, vL);
            const double wp = w + glideSm * (1.0 - w);
            grain2L = rA * wp + rB * (1.0 - wp);
        }
        {
            const double maxR = static_cast<double>(D[D10].maxLength);
            const double tA = A2R + glideSm * (timeR - A2R);
            const double rA = D[D10].readInterpolated(clampd(tA, 0.0, maxR));
            const double rB = D[D10].readInterpolated(clampd(B2R, 0.0, maxR));
            const double w = windowOf(T, vR);
            const double wp = w + glideSm * (1.0 - w);
            grain2R = rA * wp + rB * (1.0 - wp);
        }

        // S12 second-stage filters and feedback
        const double bq2L = biquadCascade(g.bq2L, grain2L, AB, CD);
        const double bq2R = biquadCascade(g.bq2R, grain2R, AB, CD);
        const double pf2L = smoothB(g.pf2L, pfTarget);
        const double pf2R = smoothB(g.pf2R, pfTarget);
        const double pfl = clampd(pf2L, 0.0, 1.0);
        const double pfr = clampd(pf2R, 0.0, 1.0);
        const double mix2L = grain2L * (1.0 - pfl) + bq2L * pfl;
        const double mix2R = grain2R * (1.0 - pfr) + bq2R * pfr;
        const double f2L = fbGain * (bq2L + crossSm * (bq2R - bq2L));
        const double f2R = fbGain * (bq2R + crossSm * (bq2L - bq2R));

        // S13 second-stage limiter
        double env2;
        const double gain2 =
            limiterGain(g.lim2, c.limLog[1], c.limGain[1], f2L, f2R, D[D5], 15.0, 0.066666666666667, 0.5, env2);
        const double fbHist2L = D[D3].readSample(15.0) * gain2;
        const double fbHist2R = D[D0].readSample(15.0) * gain2;

        // S14 random panner and stage mix
        const double nzA = noise.next();
        const double nzB = noise.next();
        const double panA = wrap01(g.panPhaseA + panfreq * invSR);
        if (panA - g.panPhaseA < 0.0)
            shiftIn(g.panPointsA, nzA);
        const double pA = catmullRom(g.panPointsA, panA) * 0.5 + 0.5;
        const double panB = wrap01(g.panPhaseB + panfreq * invSR);
        if (panB - g.panPhaseB < 0.0)
            shiftIn(g.panPointsB, nzB);
        const double pB = catmullRom(g.panPointsB, panB) * 0.5 + 0.5;

        const double w2 = clampd(10.0 * fbGain, 0.0, 1.0);
        const double SA = XL, SB = w2 * mix2R, SC = XR, SD = w2 * mix2L;
        const double wetL = (SA + SB) + stereoSm * ((pA * SA + (1.0 - pA) * SB + pB * SC + (1.0 - pB) * SD) - (SA + SB));
        const double wetR =
            (SC + SD) + stereoSm * (((1.0 - pA) * SA + pA * SB + (1.0 - pB) * SC + pB * SD) - (SC + SD));

        // S15 DC blocker
        const double dcL = wetL - g.dcInL + 0.9997 * g.dcOutL;
        const double dcR = wetR - g.dcInR + 0.9997 * g.dcOutR;

        // S16 band split
        const double freqSmL = smoothB(g.freqSmL, freqTarget);
        const double freqSmR = smoothB(g.freqSmR, freqTarget);
        if (!c.bandValidL || c.bandKeyL != bitsOf(freqSmL)) {
            onePoleCoefs(sr == 0.0 ? 0.0 : (freqSmL * kTwoPi) / sr, c.bandKL, c.bandGL);
            c.bandKeyL = bitsOf(freqSmL);
            c.bandSampleRate = sr;
            c.bandValidL = true;
        }
        if (!c.bandValidR || c.bandKeyR != bitsOf(freqSmR)) {
            if (c.bandKeyL == bitsOf(freqSmR)) {
                c.bandKR = c.bandKL;
                c.bandGR = c.bandGL;
            } else {
                onePoleCoefs(sr == 0.0 ? 0.0 : (freqSmR * kTwoPi) / sr, c.bandKR, c.bandGR);
            }
            c.bandKeyR = bitsOf(freqSmR);
            c.bandSampleRate = sr;
            c.bandValidR = true;
        }
        const double lowL = lowpass(lowpass(dcL, g.bandL.lp1, c.bandGL), g.bandL.lp2, c.bandGL);
        const double highL = allpass(dcL, g.bandL.ap, c.bandKL) - lowL;
        const double lowR = lowpass(lowpass(dcR, g.bandR.lp1, c.bandGR), g.bandR.lp2, c.bandGR);
        const double highR = allpass(dcR, g.bandR.ap, c.bandKR) - lowR;

        // S17 low-band limiter
        double envLow;
        const double gainLow =
            limiterGain(g.limLow, c.limLog[2], c.limGain[2], lowL, lowR, D[D7], 120.0, 0.0083333333333333, 6.0, envLow);
        const double lowLimL = D[D1].readSample(120.0) * gainLow;
        const double lowLimR = D[D2].readSample(120.0) * gainLow;

        // S18 dry/wet law
        const double dwSm = smoothA(g.dwSm, param(kDrywet), 0.999);
        const double dry = clampd(2.0 - 2.0 * dwSm, 0.0, 1.0);
        const double wet = clampd(2.0 * dwSm, 0.0, 1.0);

        // S19 high-band limiter
        double envHigh;
        const double gainHigh = limiterGain(g.limHigh, c.limLog[3], c.limGain[3], highL, highR, D[D6], 120.0, 0.0083333333333333,
                                            -param(kCeiling), envHigh);
        const double highLimL = D[D12].readSample(120.0) * gainHigh;
        const double highLimR = D[D13].readSample(120.0) * gainHigh;

        const double out1 = (x1 * dry + (lowLimL + highLimL) * wet * G) * outSm;
        const double out2 = (x2 * dry + (lowLimR + highLimR) * wet * G) * outSm;

        // End of the sample: line writes, memories, advances, outputs.
        D[D8].write(x1);
        D[D15].write(x2);
        D[D4].write(fL);
        D[D9].write(fR);
        D[D17].write(env1);
        D[D3].write(f2L);
        D[D0].write(f2R);
        D[D5].write(env2);
        D[D1].write(lowL);
        D[D2].write(lowR);
        D[D7].write(envLow);
        D[D12].write(highL);
        D[D13].write(highR);
        D[D6].write(envHigh);

        g.outSm = flush(outSm);
        g.inSm = flush(inSm);
        g.threshSm = flush(threshSm);
        g.relSm = flush(relSm);
        g.env = flush(env);
        g.gate = q;
        g.expGate = flush(e);
        g.randSm = flush(randSm);
        g.del1Sm = flush(del1Sm);
        g.del2Sm = flush(del2Sm);
        g.delaymodSm = flush(delaymodSm);
        g.noisePhase = flush(p);
        g.act = flush(act);
        g.gaSm = flush(gaSm);
        g.glideSm = flush(glideSm);
        g.crossSm = flush(crossSm);
        g.stereoSm = flush(stereoSm);
        g.grainPhaseL = flush(uL);
        g.grainPhaseR = flush(uR);
        g.pf1L = flush(pf1L);
        g.pf1R = flush(pf1R);
        g.fbSm = flush(fbSm);
        g.gfSm = flush(gfSm);
        g.fbHist1L = flush(fbHist1L);
        g.fbHist1R = flush(fbHist1R);
        g.colorSm = flush(colorSm);
        g.inmultSm = flush(inmultSm);
        g.outmultSm = flush(outmultSm);
        g.limitSmL = flush(limitSmL);
        g.limitSmR = flush(limitSmR);
        g.grain2PhaseL = flush(vL);
        g.grain2PhaseR = flush(vR);
        g.pf2L = flush(pf2L);
        g.pf2R = flush(pf2R);
        g.fbHist2L = flush(fbHist2L);
        g.fbHist2R = flush(fbHist2R);
        g.panPhaseA = flush(panA);
        g.panPhaseB = flush(panB);
        g.dcInL = flush(wetL);
        g.dcInR = flush(wetR);
        g.dcOutL = flush(dcL);
        g.dcOutR = flush(dcR);
        g.freqSmL = flush(freqSmL);
        g.freqSmR = flush(freqSmR);
        g.dwSm = flush(dwSm);
        for (ColourFilters* f : {&g.colourL, &g.colourR}) {
            f->lpHi1 = flush(f->lpHi1);
            f->lpHi2 = flush(f->lpHi2);
            f->lpLo1 = flush(f->lpLo1);
            f->lpLo2 = flush(f->lpLo2);
            f->apLoMid = flush(f->apLoMid);
            f->apHi = flush(f->apHi);
            f->apLoHigh = flush(f->apLoHigh);
        }
        for (BandFilters* f : {&g.bandL, &g.bandR}) {
            f->lp1 = flush(f->lp1);
            f->lp2 = flush(f->lp2);
            f->ap = flush(f->ap);
        }
        g.latchAL.value = flush(g.latchAL.value);
        g.latchBL.value = flush(g.latchBL.value);
        g.latchAR.value = flush(g.latchAR.value);
        g.latchBR.value = flush(g.latchBR.value);
        g.latch2AL.value = flush(g.latch2AL.value);
        g.latch2BL.value = flush(g.latch2BL.value);
        g.latch2AR.value = flush(g.latch2AR.value);
        g.latch2BR.value = flush(g.latch2BR.value);

        for (int k = 0; k < kNumDelays; ++k)
            D[k].advance();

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

        out[0][i] = out1;
        out[1][i] = out2;
        out[2][i] = preL;
        out[3][i] = preR;
        out[4][i] = g2;
        out[5][i] = m;
    }
}

} // namespace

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
        info.clampLow = kParamSpecs[k].lo;
        info.clampHigh = kParamSpecs[k].hi;
        info.name = kParamSpecs[k].name;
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
    if (state == nullptr || index < 0 || index >= kNumParams)
        return;
    const ParamSpec& spec = kParamSpecs[index];
    const double v = value < spec.lo ? spec.lo : (value > spec.hi ? spec.hi : value);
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
    runBlock(*s, inputs[0], inputs[1], outputs, n);
    return kErrorNone;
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
    return kParamSpecs[index].name;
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
