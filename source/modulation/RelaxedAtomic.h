#pragma once

#include <atomic>

// A value shared between the editors (message thread) and the modulation tick (audio thread).
// Each read and write is one relaxed atomic access: no lock, no waiting, no data race, and a reader
// sees either the old or the new value. It reads and writes like the plain value it replaces:
//     lfo->freqHz = 2.0;   double f = lfo->freqHz;   float y = lfo->drawnTable[i];
// Where a template needs the exact type (juce::jmax, std::min), call load() first.
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the tick must never wait on a hidden lock");

    constexpr RelaxedAtomic (T initial = T {}) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept { store (other.load()); return *this; }
    RelaxedAtomic& operator= (T newValue) noexcept { store (newValue); return *this; }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
