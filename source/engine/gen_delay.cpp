#include "engine/gen_delay.h"

#include <cstring>

#include "engine/gen_memory.h"

namespace gen_exported {

namespace {
constexpr long kMaxFrames = 33554432;  // 2^25 doubles, 256 MB
}

void Delay::reset(const char* /*name*/, long lengthAsked)
{
    if (storage != nullptr) {
        // A later reset clears what the line owns and keeps its size. Only the frames that were
        // actually obtained are touched: a line that got less memory than `length` is never read.
        if (storage->data != nullptr && storage->frames > 0)
            std::memset(storage->data, 0, static_cast<std::size_t>(storage->frames) * sizeof(double));
        readIndex = 0;
        writeIndex = 0;
        mask = length - 1;
        return;
    }

    storage = static_cast<DelayStorage*>(allocateZeroed(sizeof(DelayStorage)));
    if (storage == nullptr) {
        reportError("failed to acquire data");
        return;
    }
    storage->channels = 1;

    maxLength = lengthAsked > 0 ? lengthAsked : 0;
    const long want = lengthAsked > 2 ? lengthAsked : 2;
    long len = 1;
    while (len < want)
        len <<= 1;
    length = len;

    long frames = len;
    if (frames > kMaxFrames) {
        reportWarning("warning: constraining [data] to < 256MB");
        // A capped line is too short for the delays the graph asks of it and is never used,
        // so its memory is not taken at all.
        frames = 0;
    } else {
        storage->data = static_cast<double*>(allocateZeroed(static_cast<std::size_t>(frames) * sizeof(double)));
        if (storage->data == nullptr) {
            reportError("allocating [data]: out of memory");
            frames = frames > 512 ? 512 : 4;
            storage->data = static_cast<double*>(allocateZeroed(static_cast<std::size_t>(frames) * sizeof(double)));
            if (storage->data == nullptr) {
                reportError("allocating [data]: out of memory");
                frames = 0;
            }
        }
    }
    storage->frames = frames;

    if (storage->frames != length) {
        reportError("delay memory size error");
        buffer = nullptr;
        return;
    }
    buffer = storage->data;
    readIndex = 0;
    writeIndex = 0;
    mask = length - 1;
}

void Delay::release()
{
    if (storage != nullptr) {
        releaseMemory(storage->data);
        releaseMemory(storage);
    }
    storage = nullptr;
    buffer = nullptr;
}

} // namespace gen_exported
