#include "engine/gen_exported.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace gen_exported {

const char* const gen_kernel_innames[kNumInputs] = {"in1", "in2"};
const char* const gen_kernel_outnames[kNumOutputs] = {"out1", "out2", "out3", "out4", "out5", "out6"};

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

void State::reset(double sr, int vs)
{
    errorCode = kErrorNone;
    sampleRate = sr;
    vectorSize = vs;
}

CommonState* create(double sampleRate, long vectorSize)
{
    void* mem = allocateZeroed(sizeof(State));
    if (mem == nullptr)
        return nullptr;
    auto* s = new (mem) State{};
    s->reset(sampleRate, static_cast<int>(vectorSize));
    return s;
}

void destroy(CommonState* state)
{
    if (state == nullptr)
        return;
    auto* s = static_cast<State*>(state);
    s->~State();
    releaseMemory(s);
}

void reset(CommonState* state, double sampleRate, long vectorSize)
{
    if (state != nullptr)
        static_cast<State*>(state)->reset(sampleRate, static_cast<int>(vectorSize));
}

void setparameter(CommonState*, long, double, void*) {}
double getparameter(CommonState*, long) { return 0.0; }

int process(CommonState* state, double**, double**, long n)
{
    if (state == nullptr)
        return kErrorNullChannel;
    auto* s = static_cast<State*>(state);
    s->vectorSize = static_cast<int>(n);
    return s->errorCode = kErrorMemory;  // graph not built yet: refuse, the host passes audio through
}

int errorCode(const CommonState* state)
{
    return state == nullptr ? kErrorNullChannel : static_cast<const State*>(state)->errorCode;
}

int num_params() { return kNumParams; }

const char* getparametername(CommonState*, long) { return nullptr; }

// ---------------------------------------------------------------- memory

namespace {
void* defaultAllocate(std::size_t bytes) { return std::calloc(1, bytes); }
std::atomic<AllocateFn> allocateFn{&defaultAllocate};
} // namespace

AllocateFn setAllocateFunction(AllocateFn fn)
{
    return allocateFn.exchange(fn != nullptr ? fn : &defaultAllocate);
}

void* allocateZeroed(std::size_t bytes) { return allocateFn.load()(bytes); }
void releaseMemory(void* p) { std::free(p); }
void reportError(const char* text) { std::fprintf(stderr, "%s\n", text); }
void reportWarning(const char* text) { std::fprintf(stdout, "%s\n", text); }

} // namespace gen_exported
