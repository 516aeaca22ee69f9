#pragma once
// The effect's signal graph: a state record driven through a small C-style interface
// (create, reset, setparameter, process, destroy). Plain C++, no framework.
#include <atomic>
#include <cstdint>

#include "engine/gen_delay.h"
#include "engine/gen_memory.h"

namespace gen_exported {

struct GenParameterInfo {
    double initialValue;
    void* initialRef;
    bool hasInputRange;
    bool hasClampRange;
    double inputLow, inputHigh, clampLow, clampHigh;
    const char* name;
    const char* unitText;
    int kind;
    double curve;
};

constexpr int kNumParams = 39;
constexpr int kNumInputs = 2;
constexpr int kNumOutputs = 6;

// Head of every DSP state; the engine host and the parameter bridge only hold a CommonState*.
struct CommonState {
    double sampleRate;
    int vectorSize;
    int inputCount;
    int outputCount;
    const char* const* inputNames;
    const char* const* outputNames;
    int numParams;
    GenParameterInfo paramInfo[kNumParams];
};

extern const char* const gen_kernel_innames[kNumInputs];
extern const char* const gen_kernel_outnames[kNumOutputs];

// errorCode values. Any non-zero code means every block is refused (the host passes audio through).
constexpr int kErrorNone = 0;
constexpr int kErrorNullChannel = 101;  // a null input or output pointer was passed
constexpr int kErrorMemory = 102;       // memory could not be obtained at the size the graph needs

// Parameter indices (byte-wise alphabetical order of the names).
enum ParamIndex : int {
    kA0, kA1, kA2, kB1, kB2, kC0, kC1, kC2, kCeiling, kColor, kCross, kD1, kD2, kDel1, kDel2,
    kDelaymod, kDrywet, kDuckgate, kExplin, kFbkdamp, kFeedback, kFreq, kGateatten, kGatefbk,
    kGlide, kGrainfreq, kGrainfreq1, kIngain, kInmult, kLimit, kOutgain, kOutmult, kPanfreq,
    kPrefilter, kRandfact, kRelease, kScrubfreq, kStereomode, kThresh
};

// Process-wide xoshiro256+ generator shared by every state; seeded once when the library is loaded.
class Noise {
public:
    // Per-process counter starting at 1.
    static std::uint64_t uniqueTickCount();

    Noise();

    // Seeds the four words from x with the SplitMix64 mixing steps, each step continuing from the
    // previous step's result.
    void seed(std::uint64_t x);
    // One draw, uniform in [-1, 1).
    double next()
    {
        const std::uint64_t s0 = s[0].load(std::memory_order_relaxed);
        std::uint64_t s1 = s[1].load(std::memory_order_relaxed);
        std::uint64_t s2 = s[2].load(std::memory_order_relaxed);
        std::uint64_t s3 = s[3].load(std::memory_order_relaxed);
        const std::uint64_t result = s0 + s3;
        const std::uint64_t t = s1 << 17;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        const std::uint64_t n0 = s0 ^ s3;
        s2 ^= t;
        s3 = (s3 << 45) | (s3 >> 19);
        s[0].store(n0, std::memory_order_relaxed);
        s[1].store(s1, std::memory_order_relaxed);
        s[2].store(s2, std::memory_order_relaxed);
        s[3].store(s3, std::memory_order_relaxed);
        return static_cast<double>(result >> 11) * kScale - 1.0;
    }

    std::uint64_t word(int i) const { return s[i].load(std::memory_order_relaxed); }
    void setWord(int i, std::uint64_t v) { s[i].store(v, std::memory_order_relaxed); }

    static const double kScale;  // 2^-52

private:
    std::atomic<std::uint64_t> s[4];
};

extern Noise noise;

struct State;  // the whole state; begins with CommonState (defined in engine/gen_state.h)

// The per-sample loop a state runs, chosen when the state is created.
using Kernel = void (*)(State& s, const double* in1, const double* in2, double* const* out, long n);

CommonState* create(double sampleRate, long vectorSize);
void destroy(CommonState* state);
// Same as State::reset.
void reset(CommonState* state, double sampleRate, long vectorSize);
// Stores value clamped to the parameter's range; other indices are ignored. Any thread.
void setparameter(CommonState* state, long index, double value, void* ref);
// The stored value of a parameter (0 for an index outside 0..38).
double getparameter(CommonState* state, long index);
// inputs: two pointers (left, right); outputs: six pointers (out1..out6). Returns the errorCode.
int process(CommonState* state, double** inputs, double** outputs, long n);
int errorCode(const CommonState* state);
// The per-sample loop for every x86-64 machine, or the one built for x86-64-v3 (same results); create
// picks the latter where the processor has it.
Kernel kernelFor(bool x86_64_v3);

// What the processor and the operating system report through cpuid and xgetbv, as far as the x86-64-v3
// level needs it. A leaf the processor does not have reads as all zero.
struct CpuFeatureWords {
    std::uint32_t leaf1Ecx = 0, leaf1Edx = 0;  // cpuid 1
    std::uint32_t leaf7Ebx = 0;                // cpuid 7, sub-leaf 0
    std::uint32_t ext1Ecx = 0, ext1Edx = 0;    // cpuid 0x80000001
    std::uint64_t xcr0 = 0;                    // register state the system saves (only read with OSXSAVE)
};
// Whether those words describe a machine of the x86-64-v3 level: every feature of the baseline,
// x86-64-v2 and x86-64-v3 lists, with the AVX register state enabled by the system.
bool hasX86_64V3(const CpuFeatureWords& words);
CpuFeatureWords readCpuFeatureWords();
// This machine; the choice create makes.
bool cpuHasX86_64V3();
// Replaces a state's per-sample loop (for measuring another form of the graph through the same host);
// the block checks, error codes and floating-point mode of process stay.
void setKernel(CommonState* state, Kernel kernel);
int num_params();
const char* getparametername(CommonState* state, long index);

} // namespace gen_exported

#include "engine/gen_state.h"
