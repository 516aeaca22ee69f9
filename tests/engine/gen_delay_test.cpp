// Delay line sizing and read rules.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/gen_exported.h"

namespace {

namespace gx = gen_exported;

class GenDelay : public ::testing::Test {
protected:
    void TearDown() override { line.release(); }

    // Writes 1, 2, 3, ... n, one per sample, as the graph does (write, then advance).
    void writeRamp(int n)
    {
        for (int k = 1; k <= n; ++k) {
            line.write(k);
            line.advance();
        }
    }

    gx::Delay line;
};

struct SizeCase {
    long asked;
    long length;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << "asked " << c.asked; }

class GenDelaySize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GenDelaySize, LengthIsTheNextPowerOfTwo)
{
    gx::Delay d;
    d.reset("x", GetParam().asked);
    EXPECT_TRUE(d.usable());
    EXPECT_EQ(d.length, GetParam().length);
    EXPECT_EQ(d.mask, GetParam().length - 1);
    EXPECT_EQ(d.maxLength, GetParam().asked);
    d.release();
}

// 1000 -> 1024; eight seconds at 44100 (352800) -> 2^19; at 96000 (768000) -> 2^20; tiny lines hold 2.
INSTANTIATE_TEST_SUITE_P(Sizes, GenDelaySize,
                         ::testing::Values(SizeCase{1000, 1024}, SizeCase{352800, 524288}, SizeCase{768000, 1048576},
                                           SizeCase{1024, 1024}, SizeCase{1, 2}));

TEST_F(GenDelay, BeforeTheWriteTheShortestDelayIsOneSample)
{
    line.reset("x", 1000);
    writeRamp(10);  // last written: 10
    // Nothing written yet this sample: a delay of 0 (or less) reads the previous sample.
    EXPECT_EQ(line.readInterpolated(0.0), 10.0);
    EXPECT_EQ(line.readInterpolated(-3.0), 10.0);
    EXPECT_EQ(line.readInterpolated(1.0), 10.0);
    EXPECT_EQ(line.readInterpolated(3.0), 8.0);
    // Halfway between 8 (3 back) and 7 (4 back).
    EXPECT_DOUBLE_EQ(line.readInterpolated(3.5), 7.5);
    EXPECT_DOUBLE_EQ(line.readInterpolated(3.25), 7.75);
}

TEST_F(GenDelay, AfterTheWriteAZeroDelayReadsTheValueJustWritten)
{
    line.reset("x", 1000);
    writeRamp(10);
    line.write(11);
    EXPECT_EQ(line.readInterpolated(0.0), 11.0);
    EXPECT_EQ(line.readInterpolated(1.0), 10.0);
    EXPECT_DOUBLE_EQ(line.readInterpolated(0.5), 10.5);
}

TEST_F(GenDelay, ReadSampleReturnsTheValueWrittenThatManySamplesEarlier)
{
    line.reset("x", 1000);
    writeRamp(200);  // sample k holds k; the next write would be 201
    EXPECT_EQ(line.readSample(15.0), 186.0);   // 201 - 15
    EXPECT_EQ(line.readSample(120.0), 81.0);   // 201 - 120
}

TEST_F(GenDelay, DelaysBeyondTheAskedLengthReadTheOldestAskedSample)
{
    // Eight seconds at 44100 Hz: 352800 samples asked, 524288 held.
    line.reset("x", 352800);
    line.write(1.0);
    line.advance();
    for (long k = 1; k < 352800; ++k) {
        line.write(0.0);
        line.advance();
    }
    // The impulse was written 352800 samples before this one: 2000000 is limited to that.
    EXPECT_EQ(line.readInterpolated(2000000.0), 1.0);
    EXPECT_EQ(line.readInterpolated(352799.0), 0.0);
}

TEST_F(GenDelay, ASecondResetClearsWithoutResizing)
{
    line.reset("x", 1000);
    writeRamp(50);
    line.reset("x", 5000);
    EXPECT_EQ(line.length, 1024);
    EXPECT_EQ(line.maxLength, 1000);
    EXPECT_EQ(line.readIndex, 0);
    EXPECT_EQ(line.writeIndex, 0);
    for (double d : {1.0, 10.0, 49.0, 500.0})
        EXPECT_EQ(line.readInterpolated(d), 0.0) << d;
}

TEST_F(GenDelay, ANumberThatIsNotANumberDoesNotLeaveTheLine)
{
    line.reset("x", 1000);
    writeRamp(10);
    // The position cannot be converted; the read stays inside the line and yields no number.
    EXPECT_TRUE(std::isnan(line.readInterpolated(std::nan(""))));
}

} // namespace
