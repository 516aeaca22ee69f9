// Which per-sample loop a state gets: the x86-64-v3 one only where the processor and the system offer
// every feature of that level.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gen_exported.h"

namespace {

namespace gx = gen_exported;

// Exactly the bits the level needs, from the processor manuals' cpuid tables:
// cpuid 1 ecx: SSE3 0, SSSE3 9, FMA 12, CX16 13, SSE4.1 19, SSE4.2 20, MOVBE 22, POPCNT 23, XSAVE 26,
//              OSXSAVE 27, AVX 28, F16C 29                                      = 0x3CD83201
// cpuid 1 edx: FPU 0, CX8 8, CMOV 15, MMX 23, FXSR 24, SSE 25, SSE2 26         = 0x07808101
// cpuid 7 ebx: BMI1 3, AVX2 5, BMI2 8                                          = 0x00000128
// cpuid 0x80000001 ecx: LAHF/SAHF 0, LZCNT 5                                   = 0x00000021
// cpuid 0x80000001 edx: LM 29                                                  = 0x20000000
// XCR0: x87 0, SSE 1, AVX 2                                                    = 0x7
gx::CpuFeatureWords fullLevel()
{
    gx::CpuFeatureWords w;
    w.leaf1Ecx = 0x3CD83201u;
    w.leaf1Edx = 0x07808101u;
    w.leaf7Ebx = 0x00000128u;
    w.ext1Ecx = 0x00000021u;
    w.ext1Edx = 0x20000000u;
    w.xcr0 = 0x7u;
    return w;
}

TEST(GenCpuLevel, AMachineWithEveryFeatureOfTheLevelGetsTheV3Loop)
{
    EXPECT_TRUE(gx::hasX86_64V3(fullLevel()));

    // Features beyond the level change nothing (an AVX-512 machine: cpuid 7 ebx AVX512F 16, XCR0 0xE7).
    auto more = fullLevel();
    more.leaf7Ebx |= 1u << 16;
    more.xcr0 = 0xE7u;
    EXPECT_TRUE(gx::hasX86_64V3(more));

    EXPECT_FALSE(gx::hasX86_64V3(gx::CpuFeatureWords{}));
}

struct Missing {
    const char* feature;
    std::uint32_t gx::CpuFeatureWords::*word;
    int bit;
};

// Any one feature missing, and the level is not there.
TEST(GenCpuLevel, AnyOneMissingFeatureMeansTheBaselineLoop)
{
    using W = gx::CpuFeatureWords;
    const Missing cases[] = {
        {"SSE3", &W::leaf1Ecx, 0},   {"SSSE3", &W::leaf1Ecx, 9},    {"FMA", &W::leaf1Ecx, 12},
        {"CX16", &W::leaf1Ecx, 13},  {"SSE4.1", &W::leaf1Ecx, 19},  {"SSE4.2", &W::leaf1Ecx, 20},
        {"MOVBE", &W::leaf1Ecx, 22}, {"POPCNT", &W::leaf1Ecx, 23},  {"XSAVE", &W::leaf1Ecx, 26},
        {"OSXSAVE", &W::leaf1Ecx, 27}, {"AVX", &W::leaf1Ecx, 28},   {"F16C", &W::leaf1Ecx, 29},
        {"FPU", &W::leaf1Edx, 0},    {"CX8", &W::leaf1Edx, 8},      {"CMOV", &W::leaf1Edx, 15},
        {"MMX", &W::leaf1Edx, 23},   {"FXSR", &W::leaf1Edx, 24},    {"SSE", &W::leaf1Edx, 25},
        {"SSE2", &W::leaf1Edx, 26},  {"BMI1", &W::leaf7Ebx, 3},     {"AVX2", &W::leaf7Ebx, 5},
        {"BMI2", &W::leaf7Ebx, 8},   {"LAHF/SAHF", &W::ext1Ecx, 0}, {"LZCNT", &W::ext1Ecx, 5},
        {"LM", &W::ext1Edx, 29},
    };
    for (const auto& c : cases) {
        auto w = fullLevel();
        w.*c.word &= ~(1u << c.bit);
        EXPECT_FALSE(gx::hasX86_64V3(w)) << c.feature;
    }
}

// A processor with AVX2 under a system that does not save the AVX registers (XCR0 without bit 2, or
// without the SSE state of bit 1) must not run AVX code.
TEST(GenCpuLevel, AvxRegistersTheSystemDoesNotSaveMeanTheBaselineLoop)
{
    for (std::uint64_t xcr0 : {0x0u, 0x1u, 0x3u, 0x5u}) {
        auto w = fullLevel();
        w.xcr0 = xcr0;
        EXPECT_FALSE(gx::hasX86_64V3(w)) << "XCR0 " << xcr0;
    }
}

#if defined(__GNUC__) && !defined(__clang__)
// GCC names the level itself: on this machine both checks agree.
TEST(GenCpuLevel, ThisMachineAgreesWithGccsOwnLevelCheck)
{
    EXPECT_EQ(gx::cpuHasX86_64V3(), static_cast<bool>(__builtin_cpu_supports("x86-64-v3")));
}
#endif

} // namespace
