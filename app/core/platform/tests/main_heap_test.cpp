#include "app/core/platform/main_heap.h"
#include "tests/support/sanitizer.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace sorvantik {
namespace {

// The flags of the mapping that holds `address`, from /proc/self/smaps.
QByteArray mappingFlags(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        // A mapping's line starts with its range in lower-case hex, its fields with a capital.
        const bool mapping = !line.isEmpty() && (std::isdigit(line[0]) || (line[0] >= 'a' && line[0] <= 'f'));
        if (mapping && dash > 0 && space > dash) {
            bool ok = false;
            const quintptr from = line.left(dash).toULongLong(&ok, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16);
            inside = ok && from <= at && at < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).trimmed();
        }
    }
    return {};
}

TEST(MainHeapTest, TheReserveIsOneGrowthThatLaterAllocationsAndFreesKeep)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "glibc's heap only";
#endif
    if (test::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer's allocator replaces glibc's heap: malloc never grows the break";
    }
    constexpr std::size_t kReserve = 8 * 1024 * 1024;
    auto* const start = static_cast<char*>(sbrk(0));
    const std::size_t reserved = reserveMainHeap(kReserve);
    auto* const end = static_cast<char*>(sbrk(0));
    ASSERT_GE(reserved, kReserve - 256 * 1024);
    EXPECT_EQ(static_cast<std::size_t>(end - start), reserved);

    // Half the reserve in pieces comes from it, and freeing them gives nothing back.
    std::vector<void*> pieces;
    for (int i = 0; i < 64; ++i) {
        pieces.push_back(std::malloc(64 * 1024));
    }
    EXPECT_EQ(sbrk(0), end);
    for (void* piece : pieces) {
        std::free(piece);
    }
    EXPECT_EQ(sbrk(0), end);

    if (QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"))) {
        // "hg": advised onto huge pages.
        EXPECT_TRUE(mappingFlags(end - 1).split(' ').contains("hg")) << mappingFlags(end - 1).constData();
    }
    // Once per process.
    EXPECT_EQ(reserveMainHeap(kReserve), 0u);
    EXPECT_EQ(sbrk(0), end);
}

}  // namespace
}  // namespace sorvantik
