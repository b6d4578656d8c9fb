#pragma once

#include <cstddef>

namespace sorvantik {

// Grows the main thread's heap once by `bytes` and advises that room onto huge pages, so the
// screens the main thread makes next (a sign-in's shell, work areas, week and cards) take their
// memory from it without a page fault per 4 KiB. Freed memory at the heap's top is kept up to the
// reserve from then on (glibc's own limit grows that far by itself). Main thread only: its
// allocations are the ones that grow the heap's break. Returns the bytes the heap grew by; 0 on a
// second call, outside glibc, or when the heap could not grow.
std::size_t reserveMainHeap(std::size_t bytes);

}  // namespace sorvantik
