/*
 * Asks the kernel to back a memory range with huge pages, beginning at the first huge-page
 * boundary inside it.
 */
#include "packages/core/huge_pages.h"

#include <sys/mman.h>

namespace sorvantik {

void adviseHugePages(void* from, void* to)
{
    const std::uintptr_t start = roundUpToHugePages(reinterpret_cast<std::uintptr_t>(from));
    const auto end = reinterpret_cast<std::uintptr_t>(to);
    // Rounding up can pass the end of a small range; the unsigned difference would then wrap to an
    // enormous length.
    if (end > start) {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

}  // namespace sorvantik
