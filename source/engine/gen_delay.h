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

    // Reads d samples back, linearly interpolated. Before this sample's write the shortest
    // delay is one sample, after it zero (the value just written).
    double readInterpolated(double d) const
    {
        const double m = (readIndex != writeIndex) ? 1.0 : 0.0;
        const double q = clampDelay(d, m);
        const double r = static_cast<double>(length + readIndex) - q;
        const long i = toIndex(r);
        const double fr = r - static_cast<double>(i);
        const double a = buffer[i & mask];
        const double b = buffer[(i + 1) & mask];
        return a + fr * (b - a);
    }

    // The sample written d samples earlier (d - 0.5 keeps the truncation off the boundary).
    double readSample(double d) const
    {
        const double m = (readIndex != writeIndex) ? 1.0 : 0.0;
        const double q = clampDelay(d - 0.5, m);
        const double r = static_cast<double>(length + readIndex) - q;
        return buffer[toIndex(r) & mask];
    }

    double clampDelay(double d, double m) const
    {
        const double hi = static_cast<double>(maxLength);
        return d < m ? m : (d > hi ? hi : d);
    }

    // Truncation of a read position; a position that is not a number reads index 0 instead of
    // being converted with undefined behaviour (every index is masked into the line anyway).
    static long toIndex(double r)
    {
        return (r >= 0.0 && r < 4.0e18) ? static_cast<long>(r) : 0;
    }

    double* buffer = nullptr;
    long length = 0;
    long mask = 0;
    long maxLength = 0;
    long readIndex = 0;
    long writeIndex = 0;
    DelayStorage* storage = nullptr;
};

} // namespace gen_exported
