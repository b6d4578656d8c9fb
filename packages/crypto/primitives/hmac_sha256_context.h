#pragma once

#include <QByteArrayView>

struct evp_mac_ctx_st;

namespace sorvantik {

// HMAC-SHA256 under one key, keyed once: each MAC starts again from the keyed state, so the key's
// pads are hashed once, not per call. One thread at a time.
class HmacSha256Context
{
public:
    static constexpr int kLength = 32;

    explicit HmacSha256Context(QByteArrayView key);
    ~HmacSha256Context();
    HmacSha256Context(const HmacSha256Context&) = delete;
    HmacSha256Context& operator=(const HmacSha256Context&) = delete;

    // Writes the 32-byte MAC of `data` to `out`.
    void mac(QByteArrayView data, char* out);

private:
    evp_mac_ctx_st* m_keyed = nullptr;
};

}  // namespace sorvantik
