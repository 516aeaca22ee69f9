/*
 * Hands out graph memory through a swappable allocation function, held atomically and std::calloc
 * by default, and frees it with std::free. Errors print to stderr; warnings print to stdout with a
 * flush.
 */
#include "engine/gen_memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace gen_exported {

namespace {
void* defaultAllocate(std::size_t bytes) { return std::calloc(1, bytes); }
std::atomic<AllocateFn> allocateFn{&defaultAllocate};
} // namespace

AllocateFn setAllocateFunction(AllocateFn fn)
{
    // Null puts the default back, so allocateZeroed never calls a null pointer.
    return allocateFn.exchange(fn != nullptr ? fn : &defaultAllocate);
}

void* allocateZeroed(std::size_t bytes) { return allocateFn.load()(bytes); }

void releaseMemory(void* p) { std::free(p); }

void reportError(const char* text) { std::fprintf(stderr, "%s\n", text); }

void reportWarning(const char* text)
{
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

} // namespace gen_exported
