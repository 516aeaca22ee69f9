#include "engine/VMeter.h"

#include <algorithm>
#include <cmath>

void Vmeter::initBuffer(double sampleRate, int blockSize)
{
    const auto rate = static_cast<int>(sampleRate);

    rmsWindow = static_cast<int>(sampleRate * 0.05);
    ringSize = rate + 1;
    readLength.store(rate);
    writePos.store(0);

    fifoBuffer.setSize(0, 0);
    fifoBuffer.setSize(2, ringSize);
    fifoBuffer.clear();
    readBuffer.setSize(0, 0);
    readBuffer.setSize(2, ringSize);

    // The view covers the capture arrays only, whatever the prepared block size.
    float* channels[2] = { blockL, blockR };
    blockBuffer.setDataToReferTo(channels, 2, std::clamp(blockSize, 0, blockCapacity));
}

void Vmeter::pushBlock(const float* left, const float* right, int n) noexcept
{
    if (n <= 0 || left == nullptr || right == nullptr)
        return;

    const int size = ringSize;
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
        const int second = count - first;
        const float* sources[2] = { blockL, blockR };

        for (int ch = 0; ch < 2; ++ch)
        {
            float* ring = fifoBuffer.getWritePointer(ch);
            juce::FloatVectorOperations::copy(ring + pos, sources[ch], first);
            if (second > 0)
                juce::FloatVectorOperations::copy(ring, sources[ch] + first, second);
        }

        pos += count;
        if (pos >= size)
            pos -= size;
        writePos.exchange(pos);
        budget -= count;
    }
}

float Vmeter::getRmsLevel(int channel)
{
    readLength.exchange(rmsWindow);
    const int length = readLength.load();
    const int write = writePos.load();

    if (channel < 0 || channel > 1 || rmsWindow < 1 || length < 1 || length > ringSize
        || fifoBuffer.getNumSamples() < ringSize || readBuffer.getNumSamples() < ringSize)
        return floorDb;

    int start = write - length;
    if (start < 0)
        start += ringSize;

    const int first = std::min(length, ringSize - start);
    const int second = length - first;
    const float* ring = fifoBuffer.getReadPointer(channel);
    float* window = readBuffer.getWritePointer(channel);
    juce::FloatVectorOperations::copy(window, ring + start, first);
    if (second > 0)
        juce::FloatVectorOperations::copy(window + first, ring, second);

    double sum = 0.0;
    for (int i = 0; i < rmsWindow; ++i)
    {
        const float square = window[i] * window[i];
        sum += static_cast<double>(square);
    }

    const auto rms = static_cast<float>(std::sqrt(sum / rmsWindow));
    if (!(rms > 0.0f))
        return floorDb;

    const float level = 20.0f * std::log10(rms);
    return std::max(level, floorDb);
}
