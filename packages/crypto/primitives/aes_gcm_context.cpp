/*
 * Runs AES-256-GCM through two OpenSSL contexts that hold the same key, one set to encrypt and one
 * to decrypt. The constructor keys both; after that each seal or open passes through feed(), which
 * restarts the context with a new nonce, and then finishes with the tag. Because every call
 * changes the state of its context, calls on one object must not overlap.
 */
#include "packages/crypto/primitives/aes_gcm_context.h"

#include "packages/crypto/primitives/aes_gcm.h"
#include "packages/crypto/crypto_error.h"

#include <openssl/evp.h>

#include <cstring>

namespace sorvantik {

namespace {

const unsigned char* bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytes(char* out)
{
    return reinterpret_cast<unsigned char*>(out);
}

// The cipher, fetched once: the implicit fetch behind EVP_aes_256_gcm() costs a lookup per use.
EVP_CIPHER* cipher()
{
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return fetched;
}

// Returns a context with cipher, key and direction set but no nonce yet; the caller owns it. Any
// failure frees the context before throwing.
EVP_CIPHER_CTX* keyed(QByteArrayView key, int encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx || !cipher() || EVP_CipherInit_ex(ctx, cipher(), nullptr, bytes(key), nullptr, encrypt) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        throw CryptoError(QStringLiteral("AES-256-GCM: Start fehlgeschlagen"));
    }
    return ctx;
}

void checkNonce(QByteArrayView nonce)
{
    if (nonce.size() != AesGcm::kNonceLength) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Nonce hat %1 statt 12 Bytes").arg(nonce.size()));
    }
}

// Sets the nonce (the key stays) and feeds the associated data and the input.
bool feed(EVP_CIPHER_CTX* ctx, QByteArrayView nonce, std::initializer_list<QByteArrayView> associatedData,
          QByteArrayView input, char* out)
{
    // Null cipher and key keep those already set, and -1 keeps the direction, so this step works
    // for both contexts.
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, bytes(nonce), -1) != 1) {
        return false;
    }
    int written = 0;
    for (QByteArrayView part : associatedData) {
        // A null output marks the bytes as associated data, which must all go in before the input.
        // Parts run together without separators: "ab","c" authenticates the same as "a","bc".
        if (!part.isEmpty() && EVP_CipherUpdate(ctx, nullptr, &written, bytes(part), int(part.size())) != 1) {
            return false;
        }
    }
    return input.isEmpty() || EVP_CipherUpdate(ctx, bytes(out), &written, bytes(input), int(input.size())) == 1;
}

}  // namespace

AesGcmContext::AesGcmContext(QByteArrayView key)
{
    if (key.size() != AesGcm::kKeyLength) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Schlüssel hat %1 statt 32 Bytes").arg(key.size()));
    }
    m_encrypt = keyed(key, 1);
    // The destructor does not run when a constructor throws, so the first context has to be freed
    // here.
    try {
        m_decrypt = keyed(key, 0);
    } catch (...) {
        EVP_CIPHER_CTX_free(m_encrypt);
        throw;
    }
}

AesGcmContext::~AesGcmContext()
{
    // Freeing cleanses the key schedule.
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
}

// A nonce must never be used twice under the same key; GCM loses its protection then, and nothing
// here checks for it.
void AesGcmContext::seal(QByteArrayView nonce, QByteArrayView plaintext,
                         std::initializer_list<QByteArrayView> associatedData, char* out)
{
    checkNonce(nonce);
    int written = 0;
    // GCM output is as long as its input, so the tag starts right behind it: 5 bytes of plaintext
    // put the tag at bytes 5 to 20.
    char* tag = out + plaintext.size();
    if (!feed(m_encrypt, nonce, associatedData, plaintext, out)
        || EVP_CipherFinal_ex(m_encrypt, bytes(tag), &written) != 1
        || EVP_CIPHER_CTX_ctrl(m_encrypt, EVP_CTRL_GCM_GET_TAG, AesGcm::kTagLength, tag) != 1) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Verschlüsselung fehlgeschlagen"));
    }
}

void AesGcmContext::open(QByteArrayView nonce, QByteArrayView sealed,
                         std::initializer_list<QByteArrayView> associatedData, char* out)
{
    checkNonce(nonce);
    if (sealed.size() < AesGcm::kTagLength) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Chiffrat kürzer als das Tag"));
    }
    const QByteArrayView cipherText = sealed.first(sealed.size() - AesGcm::kTagLength);
    unsigned char tag[AesGcm::kTagLength];
    std::memcpy(tag, sealed.data() + cipherText.size(), sizeof tag);
    int written = 0;
    // The final call compares the tag, so the expected one must be set before it.
    if (!feed(m_decrypt, nonce, associatedData, cipherText, out)
        || EVP_CIPHER_CTX_ctrl(m_decrypt, EVP_CTRL_GCM_SET_TAG, AesGcm::kTagLength, tag) != 1
        || EVP_CipherFinal_ex(m_decrypt, bytes(out) + cipherText.size(), &written) != 1) {
        // feed() has already written decrypted bytes before the tag was checked; they are wiped so
        // that no unauthenticated plaintext stays with the caller.
        std::memset(out, 0, std::size_t(cipherText.size()));
        throw CryptoError(QStringLiteral("AES-256-GCM: Authentifizierung fehlgeschlagen"));
    }
}

}  // namespace sorvantik
