#pragma once

#include <atomic>
#include <cstddef>

// Counts what real-time code must not do, on the thread that armed the counter only: heap calls
// (operator new, malloc, calloc, realloc; frees apart) and mutex locks (pthread_mutex_lock). Other
// threads (the message thread's timers, the framework's helper threads) are never counted.
//
// The test binary replaces the global operator new and, outside sanitizer builds, malloc, calloc,
// realloc, free and pthread_mutex_lock (AllocationCounter.cpp), so code under test needs no hooks.
// The sanitizers own those C functions: there only operator new/delete are counted, and
// countsLibraryCalls() says so.
namespace AllocationCounter
{
void arm() noexcept;             // starts counting on the calling thread, from zero
std::size_t disarm() noexcept;   // stops; returns the allocations counted since arm()

std::size_t allocations() noexcept;     // since arm(), on the armed thread
std::size_t deallocations() noexcept;
std::size_t mutexLocks() noexcept;

// False in sanitizer builds: malloc & co and pthread_mutex_lock are not counted there.
bool countsLibraryCalls() noexcept;

struct Scope
{
    Scope() noexcept { arm(); }
    ~Scope() { disarm(); }
    std::size_t stop() noexcept { return disarm(); }
};
} // namespace AllocationCounter
