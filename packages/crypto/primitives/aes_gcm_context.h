#pragma once

#include <QByteArrayView>

#include <initializer_list>

struct evp_cipher_ctx_st;

namespace sorvantik {

// AES-256-GCM under one key, keyed once: each seal or open only sets the nonce, so the key schedule
// and the cipher lookup are paid when the context is made, not per value. One thread at a time.
class AesGcmContext
{
public:
    // Throws CryptoError for a key that is not 32 bytes.
    explicit AesGcmContext(QByteArrayView key);
    ~AesGcmContext();
    AesGcmContext(const AesGcmContext&) = delete;
    AesGcmContext& operator=(const AesGcmContext&) = delete;

    // Writes the cipher text followed by the 16-byte tag (plaintext size + 16 bytes) to `out`. The
    // associated data is the concatenation of its parts.
    void seal(QByteArrayView nonce, QByteArrayView plaintext, std::initializer_list<QByteArrayView> associatedData,
              char* out);
    // Writes the plaintext (sealed size - 16 bytes) to `out`; throws CryptoError when the tag does not
    // verify, the input is shorter than the tag, or the nonce has the wrong length. On failure `out`
    // holds zeroes.
    void open(QByteArrayView nonce, QByteArrayView sealed, std::initializer_list<QByteArrayView> associatedData,
              char* out);

private:
    evp_cipher_ctx_st* m_encrypt = nullptr;
    evp_cipher_ctx_st* m_decrypt = nullptr;
};

}  // namespace sorvantik
