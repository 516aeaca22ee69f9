#pragma once
// The whole DSP state. Included by engine/gen_exported.h; not meant to be included on its own.

namespace gen_exported {

struct State : CommonState {
    int errorCode;
    std::atomic<double> params[kNumParams];

    void reset(double sampleRate, int vectorSize);
};

} // namespace gen_exported
