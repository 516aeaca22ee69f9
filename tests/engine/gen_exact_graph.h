#pragma once
// The graph as first written (platform maths library, software flushes, memos of the costly calls):
// the reference for the graph's results in the tests and its speed in the benchmark. Runs on a state
// made by gen_exported::create, with its own caches, and the same checks and error codes as
// gen_exported::process.
#include <cstdint>

#include "engine/gen_exported.h"

namespace gen_exact {

// Memo of one costly function of one input: recomputed only when the input's bits change.
struct Memo {
    std::uint64_t key;
    double value;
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

Caches freshCaches();

int process(gen_exported::CommonState* state, Caches& caches, double** inputs, double** outputs, long n);

// The same as a kernel for gen_exported::setKernel, on caches of its own: for one state at a time.
void literalKernel(gen_exported::State& s, const double* in1, const double* in2, double* const* out, long n);

} // namespace gen_exact
