#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

// The counter counts the armed thread only, while the whole program goes through the same replaced
// operator new, malloc & co and pthread_mutex_lock. Other threads allocating, freeing and locking at the
// same moment are neither counted nor may they disturb the count (the program also runs under
// ThreadSanitizer).
TEST (AllocationCounter, ConcurrencyOtherThreadsChurnWhileOneThreadCountsItsOwn)
{
    constexpr int numWorkers = 4;
    constexpr std::size_t numAllocations = 20000;

    std::atomic<bool> stop { false };
    std::atomic<int> started { 0 };
    std::atomic<long> churned { 0 };
    std::mutex sharedLock;
    std::vector<std::thread> workers;
    for (int w = 0; w < numWorkers; ++w)
        workers.emplace_back ([&, w]
        {
            started.fetch_add (1);
            while (! stop.load())
            {
                auto* p = new int (w);
                std::vector<char> block (64 + (std::size_t) w);
                void* raw = std::malloc (32);
                std::free (raw);
                {
                    const std::lock_guard<std::mutex> guard (sharedLock);
                }
                delete p;
                churned.fetch_add (1);
            }
        });
    while (started.load() < numWorkers)
        std::this_thread::yield();

    std::vector<int*> held;
    held.reserve (numAllocations);   // filled within its capacity: the only allocations are the ints
    std::mutex ownLock;

    AllocationCounter::arm();
    for (std::size_t i = 0; i < numAllocations; ++i)
    {
        held.push_back (new int ((int) i));
        ownLock.lock();
        ownLock.unlock();

        // Halfway, wait until the others have been through their loop many times: the count below is
        // taken with them surely running alongside.
        if (i == numAllocations / 2)
            for (const auto from = churned.load(); churned.load() < from + 1000;)
                std::this_thread::yield();
    }
    for (auto* p : held)
        delete p;
    const auto allocations = AllocationCounter::allocations();
    const auto deallocations = AllocationCounter::deallocations();
    const auto locks = AllocationCounter::mutexLocks();
    AllocationCounter::disarm();

    stop = true;
    for (auto& t : workers)
        t.join();

    EXPECT_EQ (allocations, numAllocations);
    EXPECT_EQ (deallocations, numAllocations);
    // Locks are counted only where the hooks replace the C library's (not in sanitizer builds).
    EXPECT_EQ (locks, AllocationCounter::countsLibraryCalls() ? numAllocations : 0u);
}
