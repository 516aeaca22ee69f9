#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>

#include "modulation/RelaxedAtomic.h"

// Level meter and scope data handed from the audio thread to the editor.
//
// The audio thread appends the meter signal to a one-second ring; the editor asks for the RMS of the newest
// 50 ms. One writer, one reader: the reader publishes how many frames behind the write position it keeps
// (readLength), the writer publishes where it has written (writePos), and the writer never writes more than
// ringSize - readLength frames per block, so it never overwrites frames the reader may be summing.
//
// The ring's memory is allocated once, at construction, for the largest ring, and its frames are relaxed
// atomics: a preparation (initBuffer, on the host's thread) never moves or frees what the editor may be
// reading at that moment, and the ring's size and window change together as one value.
class Vmeter
{
public:
    static constexpr int blockCapacity = 4096;
    static constexpr int scopeSize = 512;
    static constexpr float floorDb = -100.0f;
    // One second at 192 kHz. Higher rates keep this many frames: still far more than the 50 ms window
    // plus the largest piece of a block.
    static constexpr int maxRingSize = 192001;

    Vmeter();
    Vmeter(const Vmeter&) = delete;
    Vmeter& operator=(const Vmeter&) = delete;

    // Sets up the ring for a rate and block size: ringSize = rate + 1 (at most maxRingSize), the window
    // rate x 0.05, every frame 0. Never while a block is being pushed; the editor may read meanwhile.
    // Allocates nothing.
    void initBuffer(double sampleRate, int blockSize);

    // Appends one block of the meter signal. Audio thread: no allocation, no lock. Blocks longer than the
    // capture arrays are taken in pieces of at most blockCapacity frames.
    void pushBlock(const float* left, const float* right, int n) noexcept;

    // RMS level in dB of the newest rmsWindow frames of channel 0 or 1, never below -100. Message thread.
    // Allocates nothing.
    float getRmsLevel(int channel);

    int getRingSize() const noexcept { return ringSizeOf(geometry.load()); }
    int getRmsWindow() const noexcept { return rmsWindowOf(geometry.load()); }
    int getReadLength() const noexcept { return readLength.load(); }
    int getWritePos() const noexcept { return writePos.load(); }
    const juce::AudioBuffer<float>& getBlockBuffer() const noexcept { return blockBuffer; }

    // Capture of the newest block (or, for longer blocks, of its last piece).
    float blockL[blockCapacity] {};
    float blockR[blockCapacity] {};

    // Scope ring of the host output, written by the engine host sample by sample and drawn by the
    // oscilloscope; handed over without a lock, each sample one relaxed atomic (a frame that mixes two
    // blocks only affects one drawn frame).
    using ScopeRing = RelaxedAtomic<float>[2][scopeSize];
    ScopeRing scopeBuffer {};
    std::uint64_t scopeWriteIndex = 0;

private:
    // The ring size (high half) and the window (low half) in one word, so a reader never pairs the size
    // of one preparation with the window of another.
    static std::uint64_t packGeometry(int ringSize, int rmsWindow) noexcept;
    static int ringSizeOf(std::uint64_t g) noexcept { return static_cast<int>(g >> 32); }
    static int rmsWindowOf(std::uint64_t g) noexcept { return static_cast<int>(g & 0xffffffffu); }

    std::atomic<float>* channel(int ch) noexcept { return ring.get() + static_cast<std::size_t>(ch) * maxRingSize; }

    std::atomic<std::uint64_t> geometry { 0 };
    std::atomic<int> readLength { 0 };
    std::atomic<int> writePos { 0 };
    std::unique_ptr<std::atomic<float>[]> ring;   // 2 x maxRingSize frames, channel after channel
    juce::AudioBuffer<float> blockBuffer;
};
