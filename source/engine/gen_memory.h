#pragma once
// Memory for the DSP graph: every block of memory the graph owns comes through here,
// so a test can make an allocation fail and watch the state refuse its blocks.
#include <cstddef>

namespace gen_exported {

// Returns zeroed memory of the given size, or null. Memory is released with std::free,
// so a replacement must hand out memory from std::malloc / std::calloc.
using AllocateFn = void* (*)(std::size_t bytes);

// Installs an allocation function (nullptr restores the default, std::calloc) and returns
// the previous one. Meant for tests; install it before creating states.
AllocateFn setAllocateFunction(AllocateFn fn);

void* allocateZeroed(std::size_t bytes);
void releaseMemory(void* p);

// One-line messages of the support code: errors to stderr, the size warning to stdout.
void reportError(const char* text);
void reportWarning(const char* text);

} // namespace gen_exported
