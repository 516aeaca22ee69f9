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

    // Where a read lands: the index before masking and the fraction towards the next sample.
    struct Tap {
        long i;
        double fr;
    };

    // Position of readInterpolated(d). Before this sample's write the shortest delay is one
    // sample, after it zero (the value just written).
    Tap tapInterpolated(double d) const
    {
        const double m = (readIndex != writeIndex) ? 1.0 : 0.0;
        const double q = clampDelay(d, m);
        const double r = static_cast<double>(length + readIndex) - q;
        const long i = toIndex(r);
        return Tap{i, r - static_cast<double>(i)};
    }

    // Position of readSample(d): d - 0.5 keeps the truncation off the sample boundary.
    long tapSample(double d) const
    {
        const double m = (readIndex != writeIndex) ? 1.0 : 0.0;
        const double q = clampDelay(d - 0.5, m);
        return toIndex(static_cast<double>(length + readIndex) - q);
    }

    // Reads at a position found on this line or on a line of the same geometry.
    double readAt(const Tap& t) const
    {
        const double a = buffer[t.i & mask];
        const double b = buffer[(t.i + 1) & mask];
        return a + t.fr * (b - a);
    }
    double sampleAt(long i) const { return buffer[i & mask]; }

    // Same length, maximum and indices: a position found on one line is valid on the other.
    bool sameGeometry(const Delay& o) const
    {
        return length == o.length && maxLength == o.maxLength && readIndex == o.readIndex &&
               writeIndex == o.writeIndex;
    }

    double readInterpolated(double d) const { return readAt(tapInterpolated(d)); }
    double readSample(double d) const { return sampleAt(tapSample(d)); }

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
