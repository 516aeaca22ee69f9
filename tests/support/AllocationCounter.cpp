/*
 * Counts heap calls and mutex locks on the one thread that armed it, by replacing the global
 * operator new and delete and, when no address or thread sanitizer is detected, malloc, calloc,
 * realloc, free and pthread_mutex_lock. Each replacement forwards to the C library's own function
 * and bumps a thread-local counter only while that thread's armed flag is set, so other threads
 * pass through uncounted. In library-counting builds operator new reaches the counter through the
 * malloc replacement, otherwise allocate counts it itself, so each allocation is counted once
 * either way.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Sanitizer runtimes intercept malloc and pthread_mutex_lock themselves, so the library
 // replacements are left out under them.
 #define ORVANEL_COUNT_LIBRARY_CALLS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ORVANEL_COUNT_LIBRARY_CALLS 0
 #endif
#endif
#ifndef ORVANEL_COUNT_LIBRARY_CALLS
 #define ORVANEL_COUNT_LIBRARY_CALLS 1
#endif

#if ORVANEL_COUNT_LIBRARY_CALLS
 #include <dlfcn.h>
 #include <pthread.h>
#endif

namespace
{
// Plain thread-locals of the executable: reading them allocates nothing, so the hooks may use them.
thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t deallocationCount = 0;
thread_local std::size_t lockCount = 0;

inline void countAllocation() noexcept
{
    if (armed)
        ++allocationCount;
}

inline void countDeallocation(void* p) noexcept
{
    // A free of null releases nothing, so it is not counted as a deallocation.
    if (armed && p != nullptr)
        ++deallocationCount;
}
} // namespace

namespace AllocationCounter
{
void arm() noexcept
{
    // The counters are zeroed before the flag is set, so no counted call lands on the previous
    // run's totals.
    allocationCount = 0;
    deallocationCount = 0;
    lockCount = 0;
    armed = true;
}

std::size_t disarm() noexcept
{
    // Clearing the flag stops counting; the totals stay readable through allocations(),
    // deallocations() and mutexLocks() until the next arm().
    armed = false;
    return allocationCount;
}

std::size_t allocations() noexcept { return allocationCount; }
std::size_t deallocations() noexcept { return deallocationCount; }
std::size_t mutexLocks() noexcept { return lockCount; }
bool countsLibraryCalls() noexcept { return ORVANEL_COUNT_LIBRARY_CALLS != 0; }
} // namespace AllocationCounter

#if ORVANEL_COUNT_LIBRARY_CALLS
// glibc's own entry points, under names it exports for exactly this kind of wrapper.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace
{
using MutexLock = int (*)(pthread_mutex_t*);

// The C library's pthread_mutex_lock, looked up once; dlsym takes no lock through this symbol.
MutexLock libraryMutexLock() noexcept
{
    static std::atomic<MutexLock> resolved { nullptr };
    auto fn = resolved.load(std::memory_order_acquire);
    if (fn == nullptr)
    {
        // RTLD_NEXT skips this executable's own pthread_mutex_lock below, so the wrapper reaches
        // the library's and does not call itself.
        fn = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
        resolved.store(fn, std::memory_order_release);
    }
    return fn;
}

// Resolved before main, so that counting never runs the look-up on an armed thread.
[[maybe_unused]] const MutexLock resolvedAtStart = libraryMutexLock();
} // namespace

extern "C" void* malloc(std::size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size)
{
    // realloc counts as one allocation whatever it does with p, including a size of zero.
    countAllocation();
    return __libc_realloc(p, size);
}

extern "C" void free(void* p)
{
    countDeallocation(p);
    __libc_free(p);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (armed)
        ++lockCount;
    return libraryMutexLock()(mutex);
}

namespace
{
// operator new goes through malloc above, which counts it.
void* allocate(std::size_t size)
{
    // A zero-byte request asks for one byte so operator new still gets a non-null pointer; a null
    // result becomes std::bad_alloc as operator new requires.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept { std::free(p); }
} // namespace
#else
namespace
{
void* allocate(std::size_t size)
{
    // Here malloc is the library's own and uncounted, so the count is taken in allocate itself.
    countAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept
{
    countDeallocation(p);
    std::free(p);
}
} // namespace
#endif

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms reuse allocate and turn its std::bad_alloc into nullptr.
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
// The sized forms ignore the size: release needs only the pointer.
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
