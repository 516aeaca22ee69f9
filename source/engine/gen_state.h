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

// Left/right pairs are stored as two-element arrays (0 = left, 1 = right) so both channels can
// be computed side by side.

// Edge latches of one granular stage: A takes the time in the middle of the grain cycle,
// B at its start; the flags remember the condition of the previous sample.
struct GrainLatches {
    double a[2], aFlag[2];
    double b[2], bFlag[2];
};

// Biquad cascade (two direct-form-I biquads) of both channels. The second biquad's input
// history is the first one's output history.
struct BiquadPair {
    double x1[2], x2[2];  // input
    double y1[2], y2[2];  // first biquad output
    double z1[2], z2[2];  // second biquad output
};

// Colour stage filter memories of both channels.
struct ColourPair {
    double lpHi1[2], lpHi2[2], lpLo1[2], lpLo2[2], apLoMid[2], apHi[2], apLoHigh[2];
};

// Band split filter memories of both channels.
struct BandPair {
    double lp1[2], lp2[2], ap[2];
};

// Values of the last processed sample, for tests that inspect internal signals.
struct Probe {
    double env, gate, expGate, linGate, g2, G, m, act, timeL, timeR;
    double fbGain, w2, colourLow, colourHigh, panA, panB;
    double gainFb1, gainFb2, gainLow, gainHigh;
    double fbHist1[2], fbHist2[2];  // limited feedback of the two stages
    double lowLim[2], highLim[2];   // limited output bands
    double mix1[2];                 // first-stage result handed to the colour stage
    double colour[2];               // colour-stage result (X)
    double mix2[2];                 // second-stage prefilter mix
    double wet[2];                  // both stages mixed, before the DC blocker
    double dc[2];                   // after the DC blocker
};

// Block values derived from parameters that only need recomputing when their inputs change.
// Each key holds the exact bits of the input the values were computed from.
struct Caches {
    std::uint64_t colourKey, bandKeyL, bandKeyR;
    double colourSampleRate, colourNyq, bandSampleRate;
    bool colourValid, bandValid;
    double klo, glo, khi, ghi, flo, fhi;
    double bandKL, bandGL, bandKR, bandGR;
    std::uint32_t scrubInc;
    double scrubFreq, scrubScale;
    bool scrubValid;
};

// Every memory of the per-sample graph: all zero after a reset.
struct GraphState {
    std::uint32_t oscPhase[5];
    double oscScale[5];

    // smoothers
    double outSm, inSm, threshSm, relSm, randSm, del1Sm, del2Sm, delaymodSm, glideSm, crossSm,
        stereoSm, gaSm, gfSm, dwSm, inmultSm, outmultSm, colorSm, fbSm;
    double limitSm[2], pf1[2], pf2[2], freqSm[2];

    // envelope, gate and modulator
    double env, gate, expGate;
    RampState linGate;
    double noisePhase;
    double noisePoints[4];
    double act;

    // first stage
    double grainPhase[2];
    GrainLatches latch1;
    BiquadPair bq1;
    double fbHist1[2];
    LimiterState lim1;

    // colour stage, second stage
    ColourPair colour;
    double grain2Phase[2];
    GrainLatches latch2;
    BiquadPair bq2;
    double fbHist2[2];
    LimiterState lim2;

    // panner and output
    double panPhaseA, panPhaseB;
    double panPointsA[4], panPointsB[4];
    double dcIn[2], dcOut[2];
    BandPair band;
    LimiterState limLow, limHigh;

    // last coefficient sets of the two biquads whose poles lie inside the unit circle
    double stableAB[5];
    double stableCD[5];
};

struct State : CommonState {
    int errorCode;
    bool memoryShort;  // some memory could not be obtained at the size the graph needs

    std::atomic<double> params[kNumParams];
    Kernel kernel;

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
