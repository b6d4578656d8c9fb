/*
 * Encrypts and decrypts a whole message with AES-256-GCM through OpenSSL's EVP interface. Both
 * directions check the lengths, start a context with key and nonce, and feed it the associated
 * data and then the text. They part at the end: seal finishes and fetches the tag, while open
 * hands over the expected tag and lets the final step compare it. The sealed form is the cipher
 * text followed by the tag.
 */
#include "packages/crypto/aes_gcm.h"

#include "packages/crypto/crypto_error.h"

#include <openssl/evp.h>

#include <memory>

namespace sorvantik {

namespace {

// Frees the context on every way out, including the exceptions thrown between start and the final
// step.
struct CtxDeleter
{
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

const unsigned char* bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytes(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}

void checkLengths(QByteArrayView key, QByteArrayView nonce)
{
    // OpenSSL receives bare pointers and would read 32 and 12 bytes whatever the views hold, so
    // the sizes must be right before start.
    if (key.size() != AesGcm::kKeyLength) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Schlüssel hat %1 statt 32 Bytes").arg(key.size()));
    }
    if (nonce.size() != AesGcm::kNonceLength) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Nonce hat %1 statt 12 Bytes").arg(nonce.size()));
    }
}

Ctx start(QByteArrayView key, QByteArrayView nonce, bool encrypt)
{
    // Twelve bytes is OpenSSL's default GCM nonce length, so no separate call has to set it.
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce), encrypt ? 1 : 0) != 1) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Start fehlgeschlagen"));
    }
    return ctx;
}

void feed(EVP_CIPHER_CTX* ctx, QByteArrayView associatedData, QByteArrayView input, QByteArray& output)
{
    int written = 0;
    // GCM takes the associated data before any text. A null output marks it as data that is
    // authenticated but not encrypted. Empty parts are skipped.
    if (!associatedData.isEmpty()
        && EVP_CipherUpdate(ctx, nullptr, &written, bytes(associatedData), static_cast<int>(associatedData.size()))
               != 1) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Zusatzdaten abgelehnt"));
    }
    // GCM writes as many bytes as it reads, so output must already have room for input.size()
    // bytes.
    if (!input.isEmpty()
        && EVP_CipherUpdate(ctx, bytes(output), &written, bytes(input), static_cast<int>(input.size())) != 1) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Verschlüsselung fehlgeschlagen"));
    }
}

}  // namespace

QByteArray AesGcm::seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                        QByteArrayView associatedData)
{
    checkLengths(key, nonce);
    const Ctx ctx = start(key, nonce, true);
    QByteArray out(plaintext.size() + kTagLength, Qt::Uninitialized);
    feed(ctx.get(), associatedData, plaintext, out);
    int written = 0;
    // The final step adds no bytes in GCM but completes the tag, which can be fetched only
    // afterwards.
    if (EVP_CipherFinal_ex(ctx.get(), bytes(out) + plaintext.size(), &written) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, bytes(out) + plaintext.size()) != 1) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Verschlüsselung fehlgeschlagen"));
    }
    return out;
}

QByteArray AesGcm::open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView associatedData)
{
    checkLengths(key, nonce);
    // Exactly kTagLength bytes are valid and stand for an empty plaintext.
    if (sealed.size() < kTagLength) {
        throw CryptoError(QStringLiteral("AES-256-GCM: Chiffrat kürzer als das Tag"));
    }
    const QByteArrayView cipherText = sealed.first(sealed.size() - kTagLength);
    // A copy, because the control call takes a pointer to writable memory.
    QByteArray tag = sealed.last(kTagLength).toByteArray();
    const Ctx ctx = start(key, nonce, false);
    QByteArray out(cipherText.size(), Qt::Uninitialized);
    feed(ctx.get(), associatedData, cipherText, out);
    int written = 0;
    // The tag must be set before the final step, which does the comparison.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1
        || EVP_CipherFinal_ex(ctx.get(), bytes(out) + cipherText.size(), &written) != 1) {
        // out already holds decrypted bytes that failed the check, so they are overwritten before
        // the exception leaves.
        out.fill('\0');
        throw CryptoError(QStringLiteral("AES-256-GCM: Authentifizierung fehlgeschlagen"));
    }
    return out;
}

}  // namespace sorvantik
