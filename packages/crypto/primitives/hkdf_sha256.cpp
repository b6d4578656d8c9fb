/*
 * Derives a key of the wanted length with OpenSSL's HKDF. The inputs are handed over as a
 * parameter list that points into the caller's buffers, and one derive call runs extract and
 * expand together.
 */
#include "packages/crypto/primitives/hkdf_sha256.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>
#include <vector>

namespace sorvantik {

namespace {

// Expand numbers its 32-byte blocks with a single byte starting at 1, so 255 blocks, 8160 bytes,
// is the limit.
constexpr int kMaxLength = 255 * 32;

// One deleter serves both handle types by overload.
struct KdfDeleter
{
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

OSSL_PARAM octets(const char* name, QByteArrayView bytes)
{
    // OpenSSL only reads these buffers.
    return OSSL_PARAM_construct_octet_string(name, const_cast<char*>(bytes.data()), static_cast<size_t>(bytes.size()));
}

}  // namespace

QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, int length)
{
    if (length < 1 || length > kMaxLength) {
        throw CryptoError(
            QStringLiteral("HKDF-SHA256: Ausgabelänge %1 außerhalb 1 bis %2").arg(length).arg(kMaxLength));
    }
    const std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
    // A failed fetch leaves the context null as well, so the single check below covers both steps.
    const std::unique_ptr<EVP_KDF_CTX, KdfDeleter> ctx(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!ctx) {
        throw CryptoError(QStringLiteral("HKDF-SHA256 ist nicht verfügbar"));
    }
    static const char kDigest[] = "SHA256";
    std::vector<OSSL_PARAM> params{
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(kDigest), 0),
        octets(OSSL_KDF_PARAM_KEY, inputKey),
        octets(OSSL_KDF_PARAM_INFO, info),
    };
    // Without a salt parameter OpenSSL uses HashLen zeroes, as the RFC says for an empty salt.
    if (!salt.isEmpty()) {
        params.push_back(octets(OSSL_KDF_PARAM_SALT, salt));
    }
    // OpenSSL reads the list up to this end marker, so it must come last, after the optional salt.
    params.push_back(OSSL_PARAM_construct_end());

    QByteArray out(length, Qt::Uninitialized);
    if (EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(length),
                       params.data())
        != 1) {
        throw CryptoError(QStringLiteral("HKDF-SHA256 fehlgeschlagen"));
    }
    return out;
}

}  // namespace sorvantik
