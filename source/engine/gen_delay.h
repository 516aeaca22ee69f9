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

// Where a read lands: the index before masking and the fraction towards the next sample.
struct DelayTap {
    long i;
    double fr;
};

// The read rules of a line, given its geometry and indices. Lines that are written and advanced
// together share their indices, so one position serves them all.
struct DelayRules {
    // Delays are limited to [m, maxLength]: m = 1 before this sample's write (the shortest delay
    // is one sample), 0 after it (a zero delay reads the value just written).
    static double limit(double d, long readIndex, long writeIndex, long maxLength)
    {
        const double m = (readIndex != writeIndex) ? 1.0 : 0.0;
        const double hi = static_cast<double>(maxLength);
        return d < m ? m : (d > hi ? hi : d);
    }

    // Truncation of a read position; a position that is not a number reads index 0 instead of
    // being converted with undefined behaviour (every index is masked into the line anyway).
    static long toIndex(double r) { return (r >= 0.0 && r < 4.0e18) ? static_cast<long>(r) : 0; }

    static DelayTap interpolated(double d, long length, long readIndex, long writeIndex, long maxLength)
    {
        const double q = limit(d, readIndex, writeIndex, maxLength);
        const double r = static_cast<double>(length + readIndex) - q;
        const long i = toIndex(r);
        return DelayTap{i, r - static_cast<double>(i)};
    }

    // d - 0.5 keeps the truncation off the sample boundary: the value written d samples earlier.
    static long sample(double d, long length, long readIndex, long writeIndex, long maxLength)
    {
        const double q = limit(d - 0.5, readIndex, writeIndex, maxLength);
        return toIndex(static_cast<double>(length + readIndex) - q);
    }

    static double read(const double* buffer, long mask, const DelayTap& t)
    {
        const double a = buffer[t.i & mask];
        const double b = buffer[(t.i + 1) & mask];
        return a + t.fr * (b - a);
    }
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

    DelayTap tapInterpolated(double d) const
    {
        return DelayRules::interpolated(d, length, readIndex, writeIndex, maxLength);
    }
    long tapSample(double d) const { return DelayRules::sample(d, length, readIndex, writeIndex, maxLength); }

    double readInterpolated(double d) const { return DelayRules::read(buffer, mask, tapInterpolated(d)); }
    double readSample(double d) const { return buffer[tapSample(d) & mask]; }

    // Same length, maximum and indices: the lines move in step.
    bool sameGeometry(const Delay& o) const
    {
        return length == o.length && maxLength == o.maxLength && readIndex == o.readIndex &&
               writeIndex == o.writeIndex;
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
