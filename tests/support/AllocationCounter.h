#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made by any thread while armed. The test binary replaces the global
// operator new (AllocationCounter.cpp), so code under test needs no hooks.
namespace AllocationCounter
{
void arm() noexcept;
std::size_t disarm() noexcept;   // returns the allocations counted since arm()

struct Scope
{
    Scope() noexcept { arm(); }
    ~Scope() { disarm(); }
    std::size_t stop() noexcept { return disarm(); }
};
} // namespace AllocationCounter
