/*
 * Derives a byte string from a password and salt with Argon2id. It checks the output and salt
 * lengths, fills a libargon2 context with pointers into the caller's views, and runs it once. The
 * views must stay alive during the call. Failures, including cost values the library refuses, come
 * out as CryptoError.
 */
#include "packages/crypto/argon2id.h"

#include "packages/crypto/crypto_error.h"

#include <argon2.h>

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

}  // namespace

QByteArray argon2id(QByteArrayView password, QByteArrayView salt, const Argon2Params& params, QByteArrayView secretKey,
                    QByteArrayView associatedData)
{
    // Tested before the array is allocated, since this value sets its size.
    if (params.outputLength < ARGON2_MIN_OUTLEN || params.outputLength > 1024) {
        throw CryptoError(QStringLiteral("Argon2id: Ausgabelänge %1 ungültig").arg(params.outputLength));
    }
    if (salt.size() < static_cast<qsizetype>(ARGON2_MIN_SALT_LENGTH)) {
        throw CryptoError(QStringLiteral("Argon2id: Salz hat %1 Bytes, mindestens 8").arg(salt.size()));
    }
    QByteArray out(static_cast<qsizetype>(params.outputLength), Qt::Uninitialized);
    // Zero initialisation leaves the allocation callbacks null, so libargon2 uses its own memory
    // handling.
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
    // The number of lanes enters the hash, so changing parallelism changes the result; threads
    // affects only how the lanes are computed.
    context.lanes = params.parallelism;
    context.threads = params.parallelism;
    // The algorithm version enters the hash as well, so another value would give different output
    // for the same password.
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;

    const int result = argon2_ctx(&context, Argon2_id);
    if (result != ARGON2_OK) {
        out.fill('\0');
        throw CryptoError(
            QStringLiteral("Argon2id fehlgeschlagen: %1").arg(QString::fromUtf8(argon2_error_message(result))));
    }
    return out;
}

}  // namespace sorvantik
