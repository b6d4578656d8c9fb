/*
 * Keeps an OpenSSL MAC context that is keyed in the constructor and rewound at the start of each
 * mac() call. Since mac() changes that shared state, calls on one object must not overlap.
 */
#include "packages/crypto/primitives/hmac_sha256_context.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

namespace sorvantik {

namespace {

// Fetched on first use and kept for the life of the process; a failed fetch stays null and makes
// each constructor throw.
EVP_MAC* hmac()
{
    static EVP_MAC* const fetched = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return fetched;
}

[[noreturn]] void failed()
{
    throw CryptoError(QStringLiteral("HMAC-SHA256 fehlgeschlagen"));
}

}  // namespace

HmacSha256Context::HmacSha256Context(QByteArrayView key)
{
    // OpenSSL wants a non-null key pointer even for an empty key.
    static const unsigned char kEmpty = 0;
    const auto* keyBytes = key.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(key.data());
    static char kDigest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, kDigest, 0),
                                 OSSL_PARAM_construct_end()};
    m_keyed = hmac() ? EVP_MAC_CTX_new(hmac()) : nullptr;
    if (!m_keyed || EVP_MAC_init(m_keyed, keyBytes, std::size_t(key.size()), params) != 1) {
        // The destructor will not run after a throw here, so the context is freed first; freeing
        // null does nothing.
        EVP_MAC_CTX_free(m_keyed);
        failed();
    }
}

HmacSha256Context::~HmacSha256Context()
{
    EVP_MAC_CTX_free(m_keyed);
}

// The caller provides room for kLength bytes at `out`.
void HmacSha256Context::mac(QByteArrayView data, char* out)
{
    std::size_t length = 0;
    // Without a key the init only resets the state to the keyed pads.
    if (EVP_MAC_init(m_keyed, nullptr, 0, nullptr) != 1
        || EVP_MAC_update(m_keyed, reinterpret_cast<const unsigned char*>(data.data()), std::size_t(data.size())) != 1
        || EVP_MAC_final(m_keyed, reinterpret_cast<unsigned char*>(out), &length, kLength) != 1 || length != kLength) {
        failed();
    }
}

}  // namespace sorvantik
