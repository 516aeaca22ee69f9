#pragma once

#include <atomic>
#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

// Level meter and scope data handed from the audio thread to the editor.
//
// The audio thread appends the meter signal to a one-second ring; the editor asks for the RMS of the newest
// 50 ms. One writer, one reader: the reader publishes how many frames behind the write position it keeps
// (readLength), the writer publishes where it has written (writePos), and the writer never writes more than
// ringSize - readLength frames per block, so it never overwrites frames the reader may be summing.
class Vmeter
{
public:
    static constexpr int blockCapacity = 4096;
    static constexpr int scopeSize = 512;
    static constexpr float floorDb = -100.0f;

    Vmeter() = default;
    Vmeter(const Vmeter&) = delete;
    Vmeter& operator=(const Vmeter&) = delete;

    // Sets up the ring for a rate and block size. Never while a block is being pushed.
    void initBuffer(double sampleRate, int blockSize);

    // Appends one block of the meter signal. Audio thread: no allocation, no lock. Blocks longer than the
    // capture arrays are taken in pieces of at most blockCapacity frames.
    void pushBlock(const float* left, const float* right, int n) noexcept;

    // RMS level in dB of the newest rmsWindow frames of channel 0 or 1, never below -100. Message thread.
    float getRmsLevel(int channel);

    int getRingSize() const noexcept { return ringSize; }
    int getRmsWindow() const noexcept { return rmsWindow; }
    int getReadLength() const noexcept { return readLength.load(); }
    int getWritePos() const noexcept { return writePos.load(); }
    const juce::AudioBuffer<float>& getBlockBuffer() const noexcept { return blockBuffer; }

    // Capture of the newest block (or, for longer blocks, of its last piece).
    float blockL[blockCapacity] {};
    float blockR[blockCapacity] {};

    // Scope ring of the host output, written by the engine host sample by sample and drawn by the
    // oscilloscope; handed over without a lock (a torn frame only affects one drawn frame).
    float scopeBuffer[2][scopeSize] {};
    std::uint64_t scopeWriteIndex = 0;

private:
    int ringSize = 0;
    std::atomic<int> readLength { 0 };
    std::atomic<int> writePos { 0 };
    juce::AudioBuffer<float> fifoBuffer;
    juce::AudioBuffer<float> readBuffer;
    juce::AudioBuffer<float> blockBuffer;
    int rmsWindow = 0;
};
