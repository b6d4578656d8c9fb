#include "packages/crypto/primitives/argon2id.h"

#include "packages/core/huge_pages.h"
#include "packages/crypto/crypto_error.h"

#include <argon2.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>

namespace sorvantik {

namespace {

uint8_t* argonBytes(QByteArrayView view)
{
    // libargon2 only reads its inputs (no clear flags are set).
    return reinterpret_cast<uint8_t*>(const_cast<char*>(view.data()));
}

uint32_t length(QByteArrayView view)
{
    return static_cast<uint32_t>(view.size());
}

// The working memory (64 MiB at the standard cost) is mapped on its own, on huge pages where the
// kernel gives them: from the heap, a derivation faulted in 16,384 small pages, which took about as
// long as the hashing itself. Null when the system refuses.
std::uint8_t* mapWorkingMemory(std::size_t length)
{
    // One page more than asked, so that a start on a huge-page boundary lies inside.
    void* reserved = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        return nullptr;
    }
    auto* const start = static_cast<uint8_t*>(reserved);
    auto* const aligned = reinterpret_cast<uint8_t*>(roundUpToHugePages(reinterpret_cast<std::uintptr_t>(start)));
    if (aligned != start) {
        munmap(start, static_cast<std::size_t>(aligned - start));
    }
    uint8_t* const end = aligned + length;
    if (end != start + length + kHugePageBytes) {
        munmap(end, static_cast<std::size_t>(start + length + kHugePageBytes - end));
    }
    adviseHugePages(aligned, end);
    return aligned;
}

// From one huge page on, the working memory is mapped apart; below, the heap serves better.
bool mapsItsMemory(const Argon2Params& params)
{
    return std::size_t(params.memoryKiB) * 1024 >= kHugePageBytes;
}

// The one mapping made ahead (prepareArgon2Memory) that waits for a run of its length.
struct PreparedMemory
{
    std::mutex mutex;
    std::uint8_t* memory = nullptr;
    std::size_t length = 0;
};

PreparedMemory& preparedMemory()
{
    static PreparedMemory prepared;
    return prepared;
}

int allocateWorkingMemory(uint8_t** memory, size_t bytes)
{
    const std::size_t length = roundUpToHugePages(bytes);
    {
        PreparedMemory& prepared = preparedMemory();
        const std::lock_guard lock(prepared.mutex);
        if (prepared.memory != nullptr && prepared.length == length) {
            *memory = std::exchange(prepared.memory, nullptr);
            return ARGON2_OK;
        }
    }
    *memory = mapWorkingMemory(length);
    return *memory != nullptr ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void releaseWorkingMemory(uint8_t* memory, size_t bytes)
{
    // libargon2 has wiped it before handing it back.
    munmap(memory, roundUpToHugePages(bytes));
}

}  // namespace

void prepareArgon2Memory(const Argon2Params& params)
{
    if (!mapsItsMemory(params)) {
        return;
    }
    const std::size_t length = roundUpToHugePages(std::size_t(params.memoryKiB) * 1024);
    PreparedMemory& prepared = preparedMemory();
    {
        const std::lock_guard lock(prepared.mutex);
        if (prepared.memory != nullptr) {
            return;
        }
    }
    std::uint8_t* const memory = mapWorkingMemory(length);
    if (memory == nullptr) {
        return;
    }
    // Backed now, without a fault per page later; where the kernel (or its headers) lacks the call,
    // one write per small page does the same.
    bool backed = false;
#if defined(MADV_POPULATE_WRITE)
    backed = madvise(memory, length, MADV_POPULATE_WRITE) == 0;
#endif
    if (!backed) {
        for (std::size_t at = 0; at < length; at += 4096) {
            static_cast<volatile std::uint8_t*>(memory)[at] = 0;
        }
    }
    const std::lock_guard lock(prepared.mutex);
    if (prepared.memory == nullptr) {
        prepared.memory = memory;
        prepared.length = length;
    } else {
        munmap(memory, length);
    }
}

QByteArray argon2id(QByteArrayView password, QByteArrayView salt, const Argon2Params& params, QByteArrayView secretKey,
                    QByteArrayView associatedData)
{
    if (params.outputLength < ARGON2_MIN_OUTLEN || params.outputLength > 1024) {
        throw CryptoError(QStringLiteral("Argon2id: Ausgabelänge %1 ungültig").arg(params.outputLength));
    }
    if (salt.size() < static_cast<qsizetype>(ARGON2_MIN_SALT_LENGTH)) {
        throw CryptoError(QStringLiteral("Argon2id: Salz hat %1 Bytes, mindestens 8").arg(salt.size()));
    }
    QByteArray out(static_cast<qsizetype>(params.outputLength), Qt::Uninitialized);
    argon2_context context{};
    context.out = reinterpret_cast<uint8_t*>(out.data());
    context.outlen = params.outputLength;
    context.pwd = argonBytes(password);
    context.pwdlen = length(password);
    context.salt = argonBytes(salt);
    context.saltlen = length(salt);
    context.secret = argonBytes(secretKey);
    context.secretlen = length(secretKey);
    context.ad = argonBytes(associatedData);
    context.adlen = length(associatedData);
    context.t_cost = params.iterations;
    context.m_cost = params.memoryKiB;
    context.lanes = params.parallelism;
    context.threads = params.parallelism;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    if (mapsItsMemory(params)) {
        context.allocate_cbk = allocateWorkingMemory;
        context.free_cbk = releaseWorkingMemory;
    }

    const int result = argon2_ctx(&context, Argon2_id);
    if (result != ARGON2_OK) {
        out.fill('\0');
        throw CryptoError(
            QStringLiteral("Argon2id fehlgeschlagen: %1").arg(QString::fromUtf8(argon2_error_message(result))));
    }
    return out;
}

}  // namespace sorvantik
