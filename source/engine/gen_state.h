#pragma once
// The whole DSP state. Included by engine/gen_exported.h; not meant to be included on its own.

namespace gen_exported {

constexpr int kNumDelays = 18;
constexpr int kCosTableSize = 16384;

// Linear ramp generator: glides to a new target over `rise` samples upward, `fall` downward.
struct RampState {
    double v, inc, cnt, dir, target, rise, fall;
};

// The two ramps of one lookahead limiter (envelope follower and lookahead crossfade).
struct LimiterState {
    RampState env;
    RampState cross;
};

// Edge latch: takes a value on the sample its condition becomes true.
struct Latch {
    double value;
    double flag;
};

// One biquad cascade (two direct-form-I biquads) for one channel. The second biquad's input
// history is the first one's output history.
struct BiquadCascade {
    double x1, x2;  // input
    double y1, y2;  // first biquad output
    double z1, z2;  // second biquad output
};

// Colour stage filter memories for one channel.
struct ColourFilters {
    double lpHi1, lpHi2, lpLo1, lpLo2, apLoMid, apHi, apLoHigh;
};

// Band split filter memories for one channel.
struct BandFilters {
    double lp1, lp2, ap;
};

// Values of the last processed sample, for tests that inspect internal signals.
struct Probe {
    double env, gate, expGate, linGate, g2, G, m, act, timeL, timeR;
    double fbGain, w2, colourLow, colourHigh, panA, panB;
    double gainFb1, gainFb2, gainLow, gainHigh;
};

// Memo of one costly function of one input: recomputed only when the input's bits change.
struct Memo {
    std::uint64_t key;
    double value;
    bool valid;
};

// Block values derived from parameters that only need recomputing when their inputs change.
// Each key holds the exact bits of the input the values were computed from.
struct Caches {
    std::uint64_t colourKey, bandKeyL, bandKeyR;
    double colourSampleRate, colourNyq, bandSampleRate;
    bool colourValid, bandValidL, bandValidR;
    double klo, glo, khi, ghi, flo, fhi;
    double bandKL, bandGL, bandKR, bandGR;
    std::uint32_t scrubInc;
    double scrubFreq, scrubScale;
    bool scrubValid;
    Memo limLog[4], limGain[4];  // per limiter: level -> dB, reduction -> gain
    Memo satL, satR;             // saturator sine per channel
};

// Every memory of the per-sample graph: all zero after a reset.
struct GraphState {
    std::uint32_t oscPhase[5];
    double oscScale[5];

    // smoothers
    double outSm, inSm, threshSm, relSm, randSm, del1Sm, del2Sm, delaymodSm, glideSm, crossSm,
        stereoSm, gaSm, gfSm, dwSm, inmultSm, outmultSm, colorSm, limitSmL, limitSmR;
    double pf1L, pf1R, pf2L, pf2R, fbSm, freqSmL, freqSmR;

    // envelope, gate and modulator
    double env, gate, expGate;
    RampState linGate;
    double noisePhase;
    double noisePoints[4];
    double act;

    // first stage
    double grainPhaseL, grainPhaseR;
    Latch latchAL, latchBL, latchAR, latchBR;
    BiquadCascade bq1L, bq1R;
    double fbHist1L, fbHist1R;
    LimiterState lim1;

    // colour stage, second stage
    ColourFilters colourL, colourR;
    double grain2PhaseL, grain2PhaseR;
    Latch latch2AL, latch2BL, latch2AR, latch2BR;
    BiquadCascade bq2L, bq2R;
    double fbHist2L, fbHist2R;
    LimiterState lim2;

    // panner and output
    double panPhaseA, panPhaseB;
    double panPointsA[4], panPointsB[4];
    double dcInL, dcInR, dcOutL, dcOutR;
    BandFilters bandL, bandR;
    LimiterState limLow, limHigh;

    // last coefficient sets of the two biquads whose poles lie inside the unit circle
    double stableAB[5];
    double stableCD[5];

};

struct State : CommonState {
    int errorCode;
    bool memoryShort;  // some memory could not be obtained at the size the graph needs

    std::atomic<double> params[kNumParams];

    Delay delays[kNumDelays];
    double* cosTable;

    double invSR;
    GraphState g;
    Caches caches;
    Probe probe;

    void reset(double sampleRate, int vectorSize);
};

// Test-only view of the parts of a state that the outputs do not show.
struct Inspection {
    long lineLength[kNumDelays];
    long lineMaxLength[kNumDelays];
    bool lineUsable[kNumDelays];
    bool memoryShort;
    bool hasCosTable;
    Probe probe;
};
Inspection inspect(const CommonState* state);

} // namespace gen_exported
