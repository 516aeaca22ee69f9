#include <atomic>
#include <cmath>
#include <ostream>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/VMeter.h"
#include "support/AllocationCounter.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Pushes n frames of one constant per channel.
void pushConstant(Vmeter& meter, int n, float left, float right)
{
    std::vector<float> l(static_cast<size_t>(n), left), r(static_cast<size_t>(n), right);
    meter.pushBlock(l.data(), r.data(), n);
}

// A meter at 44100 Hz whose reader has made its first call, so whole blocks are appended.
// The first push only moves the write position by one frame (the reader still keeps 44100 frames).
struct VmeterReading : ::testing::Test
{
    void SetUp() override
    {
        meter = std::make_unique<Vmeter>();
        meter->initBuffer(44100.0, 4096);
        pushConstant(*meter, 512, 0.0f, 0.0f);
        meter->getRmsLevel(0);
    }
    std::unique_ptr<Vmeter> meter;
};
} // namespace

struct RingGeometryCase
{
    double rate;
    int ringSize;
    int rmsWindow;
};

void PrintTo (const RingGeometryCase& c, std::ostream* os) { *os << c.rate << " Hz"; }

class VmeterGeometry : public ::testing::TestWithParam<RingGeometryCase> {};

TEST_P(VmeterGeometry, RingAndWindowFollowTheRate)
{
    const auto c = GetParam();
    Vmeter meter;
    meter.initBuffer(c.rate, 512);
    EXPECT_EQ(meter.getRingSize(), c.ringSize);
    EXPECT_EQ(meter.getRmsWindow(), c.rmsWindow);
    EXPECT_EQ(meter.getReadLength(), c.ringSize - 1);
    EXPECT_EQ(meter.getWritePos(), 0);
    EXPECT_EQ(meter.getBlockBuffer().getNumSamples(), 512);
}

// ringSize = trunc(rate) + 1, rmsWindow = trunc(rate * 0.05).
INSTANTIATE_TEST_SUITE_P(Rates, VmeterGeometry,
    ::testing::Values(RingGeometryCase { 44100.0, 44101, 2205 },  // 44100 * 0.05 = 2205
                      RingGeometryCase { 48000.0, 48001, 2400 },  // 48000 * 0.05 = 2400
                      RingGeometryCase { 96000.0, 96001, 4800 },  // 96000 * 0.05 = 4800
                      RingGeometryCase { 22050.0, 22051, 1102 },  // 1102.5 truncated
                      RingGeometryCase { 44100.9, 44101, 2205 })); // 44100.9 -> 44100; 2205.045 -> 2205

TEST(Vmeter, FirstBlockMovesOneFrameThenWholeBlocksAfterTheReaderStarts)
{
    Vmeter meter;
    meter.initBuffer(44100.0, 512);

    // The reader keeps 44100 of 44101 frames until its first call: room for one frame.
    pushConstant(meter, 512, 0.0f, 0.0f);
    EXPECT_EQ(meter.getWritePos(), 1);
    pushConstant(meter, 512, 0.0f, 0.0f);
    EXPECT_EQ(meter.getWritePos(), 2);

    meter.getRmsLevel(0);
    EXPECT_EQ(meter.getReadLength(), 2205);

    // Now 44101 - 2205 = 41896 frames are free: a 512-frame block goes in whole.
    pushConstant(meter, 512, 0.0f, 0.0f);
    EXPECT_EQ(meter.getWritePos(), 514);
}

TEST_F(VmeterReading, BlockEndingExactlyAtTheRingEndWrapsToZero)
{
    // After SetUp writePos is 1; ten 4096 blocks give 40961; 44101 - 40961 = 3140 frames reach the end.
    for (int i = 0; i < 10; ++i)
        pushConstant(*meter, 4096, 0.0f, 0.0f);
    ASSERT_EQ(meter->getWritePos(), 40961);

    pushConstant(*meter, 3140, 0.5f, 0.5f);
    EXPECT_EQ(meter->getWritePos(), 0);
    // The window is the last 2205 frames of that block: all 0.5 -> 20 log10(0.5) = -6.0206 dB.
    EXPECT_NEAR(meter->getRmsLevel(0), -6.0206f, 1e-3f);
}

TEST_F(VmeterReading, BlockCrossingTheRingEndIsSplitInTwo)
{
    for (int i = 0; i < 10; ++i)
        pushConstant(*meter, 4096, 0.0f, 0.0f);
    ASSERT_EQ(meter->getWritePos(), 40961);

    // 3140 frames of 0.5 fill the ring's end, the remaining 956 frames of 0.25 go to 0..955.
    std::vector<float> block(4096, 0.5f);
    std::fill(block.begin() + 3140, block.end(), 0.25f);
    meter->pushBlock(block.data(), block.data(), 4096);
    EXPECT_EQ(meter->getWritePos(), 956);

    // Window of 2205 frames before 956: 956 frames of 0.25 at the start, 1249 frames of 0.5 at the end.
    // mean square = (956 * 0.0625 + 1249 * 0.25) / 2205 = 372 / 2205 -> 10 log10(0.168707) = -7.7287 dB.
    EXPECT_NEAR(meter->getRmsLevel(0), -7.7287f, 1e-3f);
    EXPECT_NEAR(meter->getRmsLevel(1), -7.7287f, 1e-3f);
}

TEST_F(VmeterReading, FullScaleSineReadsMinusThreeDecibels)
{
    // 1000 Hz at 44100 Hz: the 2205-frame window holds exactly 50 periods, so the mean of sin^2 is 1/2.
    // Left full scale: 20 log10(1/sqrt 2) = -3.0103 dB; right half scale: -3.0103 - 6.0206 = -9.0309 dB.
    std::vector<float> l(512), r(512);
    long frame = 0;
    for (int b = 0; b < 12; ++b)
    {
        for (int i = 0; i < 512; ++i, ++frame)
        {
            const auto s = static_cast<float>(std::sin(2.0 * kPi * 1000.0 * static_cast<double>(frame) / 44100.0));
            l[static_cast<size_t>(i)] = s;
            r[static_cast<size_t>(i)] = 0.5f * s;
        }
        meter->pushBlock(l.data(), r.data(), 512);
    }
    EXPECT_NEAR(meter->getRmsLevel(0), -3.0103f, 1e-3f);
    EXPECT_NEAR(meter->getRmsLevel(1), -9.0309f, 1e-3f);
}

struct LevelCase
{
    float value;
    int channel;
    float expectedDb;
};

void PrintTo (const LevelCase& c, std::ostream* os) { *os << c.value << " on channel " << c.channel; }

class VmeterLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(VmeterLevels, ConstantSignalReadsItsLevel)
{
    const auto c = GetParam();
    auto meter = std::make_unique<Vmeter>();
    meter->initBuffer(44100.0, 512);
    pushConstant(*meter, 512, c.value, c.value);
    meter->getRmsLevel(0);
    for (int i = 0; i < 8; ++i) // 8 * 512 = 4096 > 2205 frames of window
        pushConstant(*meter, 512, c.value, c.value);
    EXPECT_NEAR(meter->getRmsLevel(c.channel), c.expectedDb, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, VmeterLevels,
    ::testing::Values(LevelCase { 0.0f, 0, -100.0f },    // silence: no level, the floor
                      LevelCase { 1e-6f, 0, -100.0f },   // 20 log10(1e-6) = -120, held at the floor
                      LevelCase { 1e-4f, 1, -80.0f },    // 20 log10(1e-4) = -80
                      LevelCase { 1.0f, 1, 0.0f },       // 20 log10(1) = 0
                      LevelCase { 0.5f, 2, -100.0f },    // no channel 2
                      LevelCase { 0.5f, -1, -100.0f })); // no channel -1

TEST(Vmeter, UninitialisedMeterReadsTheFloor)
{
    Vmeter meter;
    EXPECT_EQ(meter.getRmsLevel(0), -100.0f);
    pushConstant(meter, 64, 1.0f, 1.0f); // no ring yet: nothing may be written
    EXPECT_EQ(meter.getWritePos(), 0);
}

TEST(Vmeter, ShortBlockAppendsOnlyItsOwnFrames)
{
    auto meter = std::make_unique<Vmeter>();
    meter->initBuffer(44100.0, 512);
    pushConstant(*meter, 512, 0.0f, 0.0f);
    meter->getRmsLevel(0);
    ASSERT_EQ(meter->getWritePos(), 1);

    pushConstant(*meter, 100, 1.0f, 1.0f);
    EXPECT_EQ(meter->getWritePos(), 101);
    // 100 frames of 1.0 among 2205: 10 log10(100 / 2205) = -13.4341 dB.
    EXPECT_NEAR(meter->getRmsLevel(0), -13.4341f, 1e-3f);
}

struct LongBlockCase
{
    double rate;
    int blockSize;
    int pushes;
    int expectedWritePos;
    float expectedDb;
};

void PrintTo (const LongBlockCase& c, std::ostream* os)
{
    *os << c.pushes << " x " << c.blockSize << " frames at " << c.rate << " Hz";
}

class VmeterHostileLongBlocks : public ::testing::TestWithParam<LongBlockCase> {};

// Blocks and prepared sizes beyond the 4096-frame capture arrays go in pieces; nothing past the arrays
// is touched (the scope ring right behind them stays zero), and a block never fills more than the
// reader leaves free.
TEST_P(VmeterHostileLongBlocks, LongBlocksAreTakenInPiecesWithoutOverflow)
{
    const auto c = GetParam();
    auto meter = std::make_unique<Vmeter>();
    meter->initBuffer(c.rate, 10000);
    EXPECT_EQ(meter->getBlockBuffer().getNumSamples(), Vmeter::blockCapacity);

    pushConstant(*meter, 1, 0.0f, 0.0f); // writePos 1
    meter->getRmsLevel(0);

    // 0.5 everywhere except the block's last 1000 frames, which are 0.25.
    std::vector<float> block(static_cast<size_t>(c.blockSize), 0.5f);
    std::fill(block.end() - 1000, block.end(), 0.25f);
    for (int i = 0; i < c.pushes; ++i)
        meter->pushBlock(block.data(), block.data(), c.blockSize);

    EXPECT_EQ(meter->getWritePos(), c.expectedWritePos);
    EXPECT_NEAR(meter->getRmsLevel(0), c.expectedDb, 1e-3f);
    EXPECT_NEAR(meter->getRmsLevel(1), c.expectedDb, 1e-3f);
    for (const auto& row : meter->scopeBuffer)
        for (float v : row)
            ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(meter->scopeWriteIndex, 0u);
}

// At 44100 Hz 44101 - 2205 = 41896 frames are free per block, so 5000 and 10000 go in whole;
// the window (2205) then holds 1205 frames of 0.5 and 1000 of 0.25:
// (1205 * 0.25 + 1000 * 0.0625) / 2205 = 363.75 / 2205 -> -7.8261 dB.
// At 8000 Hz only 8001 - 400 = 7601 frames are free: the block's first 7601 frames (all 0.5) go in,
// and the 400-frame window reads 20 log10(0.5) = -6.0206 dB.
INSTANTIATE_TEST_SUITE_P(Cases, VmeterHostileLongBlocks,
    ::testing::Values(LongBlockCase { 44100.0, 5000, 1, 5001, -7.8261f },       // 1 + 5000
                      LongBlockCase { 44100.0, 10000, 1, 10001, -7.8261f },     // 1 + 10000
                      LongBlockCase { 44100.0, 10000, 5, 5900, -7.8261f },      // 1 + 50000 - 44101
                      LongBlockCase { 8000.0, 10000, 1, 7602, -6.0206f },       // 1 + 7601
                      LongBlockCase { 8000.0, 10000, 2, 7202, -6.0206f }));     // 1 + 15202 - 8001

TEST(Vmeter, PushBlockAllocatesNothing)
{
    auto meter = std::make_unique<Vmeter>();
    meter->initBuffer(48000.0, 10000);
    std::vector<float> block(10000, 0.25f);
    meter->pushBlock(block.data(), block.data(), 512);
    meter->getRmsLevel(0);

    AllocationCounter::Scope counting;
    meter->pushBlock(block.data(), block.data(), 512);
    meter->pushBlock(block.data(), block.data(), 10000);
    meter->pushBlock(block.data(), block.data(), 1);
    EXPECT_EQ(counting.stop(), 0u);
}

// The editor's meters read on their thread while the host prepares again and again at other rates and
// block sizes on its own (no block runs meanwhile, as hosts guarantee): every reading stays a level.
TEST(VmeterConcurrency, PreparingAtOtherRatesWhileTheEditorReads)
{
    auto meter = std::make_unique<Vmeter>();
    meter->initBuffer(44100.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 }, bad { 0 };
    std::thread editor([&] {
        while (!stop.load() || reads.load() < 100)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                // Every frame ever written is 0.5 or 0: no window reads above 20 log10(0.5) = -6.02 dB.
                const float level = meter->getRmsLevel(channel);
                if (!(level >= Vmeter::floorDb && level <= -6.02f))
                    bad.fetch_add(1);
            }
            reads.fetch_add(1);
        }
    });

    const double rates[] = { 44100.0, 192000.0, 8000.0, 96000.0, 22050.0, 48000.0, 384000.0 };
    std::vector<float> block(4096, 0.5f);
    for (int round = 0; round < 280; ++round)
    {
        const int blockSize = 512 << (round % 4);
        meter->initBuffer(rates[round % 7], blockSize);
        for (int b = 0; b < 8; ++b)
            meter->pushBlock(block.data(), block.data(), blockSize);
    }
    stop = true;
    editor.join();

    EXPECT_EQ(bad.load(), 0);
    EXPECT_GE(reads.load(), 100);
}
