#pragma once
// Delay line of the DSP graph: a power-of-two ring of doubles, read before or after
// this sample's write.
#include <cstdint>

namespace gen_exported {

// The memory a line owns. `frames` is what was actually obtained (0 when nothing was).
struct DelayStorage {
    long frames;
    long channels;
    double* data;
};

class Delay {
public:
    // Sizes the line at its first call; later calls only clear it (the size never changes).
    // The name is not used.
    void reset(const char* name, long length);
    // Releases the memory the line owns.
    void release();

    // True when the line holds `length` samples of memory; a line without them is never read.
    bool usable() const { return buffer != nullptr; }

    void write(double x)
    {
        writeIndex = readIndex;
        buffer[writeIndex] = x;
    }

    void advance()
    {
        ++readIndex;
        if (readIndex == length)
            readIndex = 0;
    }

    double readInterpolated(double d) const;
    double readSample(double d) const;

    double* buffer = nullptr;
    long length = 0;
    long mask = 0;
    long maxLength = 0;
    long readIndex = 0;
    long writeIndex = 0;
    DelayStorage* storage = nullptr;
};

} // namespace gen_exported
