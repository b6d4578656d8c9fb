#pragma once

#include <cstddef>
#include <cstdint>

namespace sorvantik {

// The kernel's huge pages (2 MiB on x86-64). Most kernels give them only to memory advised onto
// them; on 4 KiB pages, fresh memory costs a page fault per 4 KiB.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// `value` rounded up to a whole number of huge pages.
constexpr std::uintptr_t roundUpToHugePages(std::uintptr_t value)
{
    return (value + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// Advises [from, to), from its first huge-page boundary on, onto huge pages. Advice only: refused,
// the memory works on small pages.
void adviseHugePages(void* from, void* to);

}  // namespace sorvantik
