#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace sorvantik::test {

// A secret the test looks for in its own memory. It is kept masked (every byte XOR kMask), so
// that the needle itself is never a copy of the secret lying in memory.
class MaskedNeedle
{
public:
    static constexpr char kMask = 0x5a;

    // Masks `secret` and overwrites it, so the caller's copy is gone too.
    static MaskedNeedle takeFrom(QByteArray& secret)
    {
        MaskedNeedle needle;
        needle.m_masked = QByteArray(secret.size(), '\0');
        for (qsizetype i = 0; i < secret.size(); ++i) {
            needle.m_masked[i] = static_cast<char>(secret[i] ^ kMask);
        }
        std::memset(secret.data(), 0, static_cast<size_t>(secret.size()));
        return needle;
    }

    qsizetype size() const { return m_masked.size(); }
    // Whether the clear bytes at `at` are the secret.
    bool matches(const char* at) const
    {
        for (qsizetype i = 0; i < m_masked.size(); ++i) {
            if (static_cast<char>(at[i] ^ kMask) != m_masked[i]) {
                return false;
            }
        }
        return true;
    }
    char firstClear() const { return static_cast<char>(m_masked[0] ^ kMask); }

private:
    QByteArray m_masked;
};

// How often each needle occurs in the process's writable private memory: the malloc heap,
// anonymous mappings (other threads' arenas, large blocks) and the data segments; freed blocks
// keep what they held, so a secret freed unwiped is found. Read through /proc/self/mem, so that
// a mapping that goes meanwhile is skipped, not a crash; the scanner's own buffer is left out.
// Mappings larger than 1 GiB (sanitizer shadow memory) are skipped.
inline QList<int> heapOccurrences(const QList<MaskedNeedle>& needles)
{
    QList<int> counts(needles.size(), 0);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return counts;
    }
    const QList<QByteArray> lines = maps.readAll().split('\n');
    maps.close();
    const int memory = ::open("/proc/self/mem", O_RDONLY);
    if (memory < 0) {
        return counts;
    }
    constexpr size_t kChunk = 4 << 20;
    constexpr size_t kOverlap = 256;
    void* mapped = mmap(nullptr, kChunk + kOverlap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        ::close(memory);
        return counts;
    }
    char* buffer = static_cast<char*>(mapped);
    const auto ownStart = reinterpret_cast<std::uintptr_t>(buffer);
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5 || !fields[1].startsWith("rw")) {
            continue;
        }
        const QByteArray path = fields.value(5);
        if (path.startsWith("[stack") || path.startsWith("[vvar") || path.startsWith("[vsyscall")) {
            continue;
        }
        const QList<QByteArray> range = fields[0].split('-');
        bool ok = false;
        const std::uintptr_t start = range.value(0).toULongLong(&ok, 16);
        const std::uintptr_t end = range.value(1).toULongLong(&ok, 16);
        if (!ok || end <= start || end - start > (std::uintptr_t(1) << 30) || start == ownStart) {
            continue;
        }
        size_t carried = 0;
        for (std::uintptr_t at = start; at < end; at += kChunk) {
            const size_t wanted = static_cast<size_t>(std::min<std::uintptr_t>(kChunk, end - at));
            const ssize_t got = pread(memory, buffer + carried, wanted, static_cast<off_t>(at));
            if (got <= 0) {
                break;
            }
            const size_t length = carried + static_cast<size_t>(got);
            for (qsizetype n = 0; n < needles.size(); ++n) {
                const MaskedNeedle& needle = needles[n];
                const char first = needle.firstClear();
                const auto size = static_cast<size_t>(needle.size());
                for (size_t i = 0; i + size <= length; ++i) {
                    if (buffer[i] == first && needle.matches(buffer + i)) {
                        // A match inside the carried tail was counted in the chunk before.
                        if (i + size > carried) {
                            ++counts[n];
                        }
                    }
                }
            }
            carried = std::min(kOverlap, length);
            std::memmove(buffer, buffer + length - carried, carried);
            if (static_cast<size_t>(got) < wanted) {
                break;
            }
        }
    }
    std::memset(buffer, 0, kChunk + kOverlap);
    munmap(mapped, kChunk + kOverlap);
    ::close(memory);
    return counts;
}

}  // namespace sorvantik::test
