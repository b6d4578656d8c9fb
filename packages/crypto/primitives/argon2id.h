#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace sorvantik {

// Cost parameters of one Argon2id run (version 0x13).
struct Argon2Params
{
    std::uint32_t parallelism = 4;
    std::uint32_t memoryKiB = 65536;
    std::uint32_t iterations = 3;
    std::uint32_t outputLength = 32;

    friend bool operator==(const Argon2Params&, const Argon2Params&) = default;
};

// Argon2id (RFC 9106) through libargon2, one thread per lane. The optional secret key and
// associated data are the RFC's K and X inputs.
QByteArray argon2id(QByteArrayView password, QByteArrayView salt, const Argon2Params& params,
                    QByteArrayView secretKey = {}, QByteArrayView associatedData = {});

// Maps the working memory of a run with `params` and has the kernel back it now, on the calling
// thread (tens of milliseconds for the standard cost): the next run of that size takes it instead of
// having fresh memory zeroed page by page while it hashes. One such mapping waits at most; it is
// returned to the system when that run ends. Below one huge page it does nothing.
void prepareArgon2Memory(const Argon2Params& params);

}  // namespace sorvantik
