/*
 * Encodes UTF-16 text as UTF-8 directly at the end of a buffer, without an intermediate byte
 * array. It reserves the worst case, writes through a raw pointer and then cuts the buffer to the
 * length used.
 */
#include "packages/crypto/crypto_buffer.h"

namespace sorvantik {

void appendUtf8(CryptoBuffer& buffer, QStringView text)
{
    const qsizetype start = buffer.size();
    // One UTF-16 unit needs at most three bytes, and a surrogate pair needs four for its two
    // units. The pointer is taken after resizing, which may move the data.
    buffer.resize(start + 3 * text.size());
    auto* out = reinterpret_cast<unsigned char*>(buffer.data() + start);
    const char16_t* in = text.utf16();
    const char16_t* end = in + text.size();
    while (in < end) {
        const char16_t c = *in++;
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xc0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        } else if (c < 0xd800 || c > 0xdfff) {
            *out++ = static_cast<unsigned char>(0xe0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        } else if (c < 0xdc00 && in < end && *in >= 0xdc00 && *in <= 0xdfff) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The
            // increment consumes the second half of the pair.
            const char32_t u = 0x10000 + ((char32_t(c) - 0xd800) << 10) + (char32_t(*in++) - 0xdc00);
            *out++ = static_cast<unsigned char>(0xf0 | (u >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else {
            // An unpaired surrogate: toUtf8 writes a question mark.
            *out++ = '?';
        }
    }
    buffer.resize(reinterpret_cast<char*>(out) - buffer.data());
}

}  // namespace sorvantik
