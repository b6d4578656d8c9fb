#include "app/core/platform/main_heap.h"

#include "packages/core/huge_pages.h"

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace sorvantik {

std::size_t reserveMainHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    static bool reserved = false;
    if (reserved || bytes == 0) {
        return 0;
    }
    reserved = true;
    constexpr std::size_t kProbe = 64 * 1024;  // below the smallest threshold for a mapping of its own
    constexpr int kDefaultTopPad = 128 * 1024;
    // Kept at the top after the probes are freed, and after later frees up to the same size.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + kHugePageBytes));
    // The next growth of the heap adds the reserve.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    const struct mallinfo2 before = mallinfo2();
    auto* const start = static_cast<char*>(sbrk(0));
    // Probes take the free room first; the one the free room cannot serve grows the heap.
    std::vector<void*> probes;
    const std::size_t limit = before.fordblks / kProbe + 2;
    probes.reserve(limit);
    while (static_cast<char*>(sbrk(0)) == start && probes.size() < limit) {
        void* probe = std::malloc(kProbe);
        if (probe == nullptr) {
            break;
        }
        probes.push_back(probe);
    }
    auto* const end = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    // Without huge pages the reserve still saves the heap's growth.
    adviseHugePages(start, end);
    for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
        std::free(*probe);
    }
    return end > start ? static_cast<std::size_t>(end - start) : 0;
#else
    (void)bytes;
    return 0;
#endif
}

}  // namespace sorvantik
