#include "engine/VMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
// A rate as a whole number of frames within 0..limit; NaN and negative rates give 0.
int framesFor(double value, int limit) noexcept
{
    if (!(value >= 0.0))
        return 0;
    return value >= static_cast<double>(limit) ? limit : static_cast<int>(value);
}
} // namespace

Vmeter::Vmeter()
    : ring(new std::atomic<float>[2 * static_cast<std::size_t>(maxRingSize)]())
{
}

std::uint64_t Vmeter::packGeometry(int ringSize, int rmsWindow) noexcept
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ringSize)) << 32)
           | static_cast<std::uint32_t>(rmsWindow);
}

void Vmeter::initBuffer(double sampleRate, int blockSize)
{
    const int rate = framesFor(sampleRate, maxRingSize - 1);
    const int size = rate + 1;
    const int window = std::min(framesFor(sampleRate * 0.05, maxRingSize), size - 1);

    // No ring while the frames are cleared: a reader meanwhile reads the floor (or, if it had already
    // taken the old size, old frames or zeros; the memory stays where it is).
    geometry.store(0, std::memory_order_release);
    readLength.store(rate);
    writePos.store(0);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* frames = channel(ch);
        for (int i = 0; i < size; ++i)
            frames[i].store(0.0f, std::memory_order_relaxed);
    }
    geometry.store(packGeometry(size, window), std::memory_order_release);

    // The view covers the capture arrays only, whatever the prepared block size.
    float* channels[2] = { blockL, blockR };
    blockBuffer.setDataToReferTo(channels, 2, std::clamp(blockSize, 0, blockCapacity));
}

void Vmeter::pushBlock(const float* left, const float* right, int n) noexcept
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return;

    const int size = ringSizeOf(geometry.load(std::memory_order_acquire));
    // The reader keeps readLength frames for itself; this block may fill the rest, and no more.
    int budget = size - readLength.load();
    int pos = writePos.load();

    for (int offset = 0; offset < n; offset += blockCapacity)
    {
        const int piece = std::min(blockCapacity, n - offset);
        juce::FloatVectorOperations::copy(blockL, left + offset, piece);
        juce::FloatVectorOperations::copy(blockR, right + offset, piece);

        const int count = std::min(piece, budget);
        if (count <= 0 || pos < 0 || pos >= size)
            continue;

        const int first = std::min(count, size - pos);
        const float* sources[2] = { blockL, blockR };

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* frames = channel(ch);
            for (int i = 0; i < count; ++i)
                frames[i < first ? pos + i : i - first].store(sources[ch][i], std::memory_order_relaxed);
        }

        pos += count;
        if (pos >= size)
            pos -= size;
        writePos.exchange(pos);
        budget -= count;
    }
}

float Vmeter::getRmsLevel(int channelIndex)
{
    const auto g = geometry.load(std::memory_order_acquire);
    const int size = ringSizeOf(g);
    const int window = rmsWindowOf(g);
    readLength.exchange(window);
    const int write = writePos.load();

    if (channelIndex < 0 || channelIndex > 1 || window < 1 || window >= size || write < 0 || write >= size)
        return floorDb;

    int start = write - window;
    if (start < 0)
        start += size;

    const int first = std::min(window, size - start);
    const auto* frames = channel(channelIndex);
    double sum = 0.0;
    for (int i = 0; i < window; ++i)
    {
        const float v = frames[i < first ? start + i : i - first].load(std::memory_order_relaxed);
        const float square = v * v;
        sum += static_cast<double>(square);
    }

    const auto rms = static_cast<float>(std::sqrt(sum / window));
    if (!(rms > 0.0f))
        return floorDb;

    const float level = 20.0f * std::log10(rms);
    return std::max(level, floorDb);
}
