// Memory of the DSP graph: line sizes, resets, and states whose memory could not be obtained.
// The "Hostile" tests also run in the sanitizer builds: a short state must never touch memory it
// does not own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/gen_exported.h"

namespace {

namespace gx = gen_exported;

// Line numbers of the four eight-second lines; every other line asks for 1000 samples.
const int kLongLines[] = {10, 11, 14, 16};

bool isLong(int line)
{
    for (int k : kLongLines)
        if (k == line)
            return true;
    return false;
}

struct RateCase {
    double rate;
    long longLength;
    long longMax;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << "rate " << c.rate; }

class GenLineSizes : public ::testing::TestWithParam<RateCase> {};

TEST_P(GenLineSizes, LongLinesHoldEightSecondsAndShortOnes1000Samples)
{
    const RateCase& c = GetParam();
    gx::CommonState* s = gx::create(c.rate, 256);
    ASSERT_EQ(gx::errorCode(s), gx::kErrorNone);
    const gx::Inspection in = gx::inspect(s);
    for (int k = 0; k < gx::kNumDelays; ++k) {
        EXPECT_TRUE(in.lineUsable[k]) << k;
        EXPECT_EQ(in.lineLength[k], isLong(k) ? c.longLength : 1024) << k;
        EXPECT_EQ(in.lineMaxLength[k], isLong(k) ? c.longMax : 1000) << k;
    }
    gx::destroy(s);
}

// 8 s x rate, truncated, then the next power of two: 352800 -> 2^19, 384000 -> 2^19, 768000 -> 2^20,
// 176400 -> 2^18.
INSTANTIATE_TEST_SUITE_P(Rates, GenLineSizes,
                         ::testing::Values(RateCase{44100, 524288, 352800}, RateCase{48000, 524288, 384000},
                                           RateCase{96000, 1048576, 768000}, RateCase{22050, 262144, 176400}));

TEST(GenReset, ASecondResetClearsTheLinesWithoutResizingThem)
{
    gx::CommonState* s = gx::create(44100, 64);
    // Fill the pre-delay and the grain lines with a loud signal.
    std::vector<double> in(64, 0.9), out[6];
    for (auto& o : out)
        o.assign(64, 0.0);
    double* ins[2] = {in.data(), in.data()};
    double* outs[6];
    for (int k = 0; k < 6; ++k)
        outs[k] = out[k].data();
    gx::setparameter(s, gx::kIngain, 1.0, nullptr);
    for (int b = 0; b < 100; ++b)
        ASSERT_EQ(gx::process(s, ins, outs, 64), 0);

    gx::reset(s, 96000, 128);
    const gx::Inspection after = gx::inspect(s);
    for (int k : kLongLines) {
        EXPECT_EQ(after.lineLength[k], 524288);
        EXPECT_EQ(after.lineMaxLength[k], 352800);
    }
    EXPECT_EQ(s->sampleRate, 96000);

    // Silence in: the pre-delayed input (output 3) stays silent, so the line was cleared.
    gx::setparameter(s, gx::kIngain, 1.0, nullptr);
    std::fill(in.begin(), in.end(), 0.0);
    for (int b = 0; b < 40; ++b) {
        ASSERT_EQ(gx::process(s, ins, outs, 64), 0);
        for (double v : out[2])
            ASSERT_EQ(v, 0.0);
    }
    gx::destroy(s);
}

// ---------------------------------------------------------------- states whose memory is short

struct FailCase {
    const char* name;
    std::size_t failBytes;  // an allocation of exactly this size fails (0: none)
    std::size_t failFrom;   // every allocation of at least this size fails (0: none)
    double rate;
    const char* stderrText;
    const char* stdoutText;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

FailCase gCurrent;

void* failingAllocate(std::size_t bytes)
{
    if ((gCurrent.failBytes != 0 && bytes == gCurrent.failBytes) ||
        (gCurrent.failFrom != 0 && bytes >= gCurrent.failFrom))
        return nullptr;
    return std::calloc(1, bytes);
}

class GenHostileMemory : public ::testing::TestWithParam<FailCase> {
protected:
    void SetUp() override
    {
        gCurrent = GetParam();
        previous = gx::setAllocateFunction(&failingAllocate);
    }
    void TearDown() override { gx::setAllocateFunction(previous); }

    gx::AllocateFn previous = nullptr;
};

TEST_P(GenHostileMemory, AShortStateRefusesEveryBlockAndKeepsTheMessages)
{
    const FailCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    gx::CommonState* s = gx::create(c.rate, 64);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
    if (c.stdoutText != nullptr) {
        EXPECT_NE(out.find(c.stdoutText), std::string::npos) << out;
    }
    EXPECT_TRUE(gx::inspect(s).memoryShort);
    EXPECT_EQ(gx::errorCode(s), gx::kErrorMemory);

    // Every block is refused and the outputs are left alone (the host passes its input through).
    std::vector<double> in(64, 0.5), o[6];
    double* ins[2] = {in.data(), in.data()};
    double* outs[6];
    for (int k = 0; k < 6; ++k) {
        o[k].assign(64, 7.0);
        outs[k] = o[k].data();
    }
    for (int round = 0; round < 3; ++round) {
        gx::setparameter(s, gx::kIngain, 1.0, nullptr);
        EXPECT_NE(gx::process(s, ins, outs, 64), 0);
        for (const auto& ch : o)
            for (double v : ch)
                ASSERT_EQ(v, 7.0);
        // A reset clears only what was obtained and does not make the state usable.
        gx::reset(s, c.rate, 64);
        EXPECT_EQ(gx::errorCode(s), gx::kErrorMemory);
    }
    gx::destroy(s);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GenHostileMemory,
    ::testing::Values(
        // The eight-second lines (3 MB each at 48 kHz) cannot be had; the 512-sample fallback can.
        FailCase{"LongLines", 0, 1u << 20, 48000, "allocating [data]: out of memory", nullptr},
        // The 1024-sample lines cannot be had and the 512-sample fallback is too short.
        FailCase{"ShortLines", 1024 * sizeof(double), 0, 48000, "delay memory size error", nullptr},
        FailCase{"CosineTable", 16384 * sizeof(double), 0, 48000, "out of memory", nullptr},
        FailCase{"StorageRecord", sizeof(gx::DelayStorage), 0, 48000, "failed to acquire data", nullptr},
        // 8 s at 5 MHz needs 2^26 samples, above the 2^25 cap.
        FailCase{"CappedLines", 0, 0, 5000000, "delay memory size error", "warning: constraining [data] to < 256MB"}),
    [](const ::testing::TestParamInfo<FailCase>& p) { return std::string(p.param.name); });

TEST(GenHostileMemoryState, AStateThatCannotBeAllocatedIsNullAndEveryCallCopes)
{
    gCurrent = FailCase{"State", sizeof(gx::State), 0, 48000, "", nullptr};
    const gx::AllocateFn previous = gx::setAllocateFunction(&failingAllocate);
    ::testing::internal::CaptureStderr();
    gx::CommonState* s = gx::create(48000, 64);
    const std::string err = ::testing::internal::GetCapturedStderr();
    gx::setAllocateFunction(previous);

    EXPECT_EQ(s, nullptr);
    EXPECT_NE(err.find("out of memory"), std::string::npos);
    double buf[8] = {};
    double* ins[2] = {buf, buf};
    double* outs[6] = {buf, buf, buf, buf, buf, buf};
    EXPECT_NE(gx::process(nullptr, ins, outs, 8), 0);
    EXPECT_NE(gx::errorCode(nullptr), 0);
    gx::setparameter(nullptr, 0, 1.0, nullptr);
    gx::reset(nullptr, 48000, 64);
    gx::destroy(nullptr);
}

} // namespace
