/*
 * Writes three byte strings as one colon-separated Base64 text and reads them back. Joining sizes
 * the text first and lets encode fill it from left to right. Reading goes the other way:
 * splitSealedText cuts the text into views, and decodeSealedPart turns one view into bytes at the
 * end of a buffer. Well-formed parts take a table-driven fast path; whatever that path refuses
 * goes to the strict decoder, which settles the error.
 */
#include "packages/crypto/sealed_text.h"

#include "packages/crypto/strict_base64.h"

#include <cstring>

namespace sorvantik {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Rounds up to whole groups of three: 12 bytes give 16 characters, 16 bytes give 24.
qsizetype encodedLength(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

// Writes exactly encodedLength(bytes.size()) characters without a bounds check and returns the
// position after them, where the caller goes on.
char16_t* encode(QByteArrayView bytes, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned triple = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        *out++ = char16_t(kAlphabet[triple >> 18]);
        *out++ = char16_t(kAlphabet[(triple >> 12) & 63]);
        *out++ = char16_t(kAlphabet[(triple >> 6) & 63]);
        *out++ = char16_t(kAlphabet[triple & 63]);
    }
    if (const qsizetype rest = bytes.size() - i; rest > 0) {
        // One byte left gives two characters and "==", two give three and "=". The single byte 01
        // becomes "AQ==": sextets 0 and 16.
        const unsigned pair = unsigned(in[i]) << 16 | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *out++ = char16_t(kAlphabet[pair >> 18]);
        *out++ = char16_t(kAlphabet[(pair >> 12) & 63]);
        *out++ = rest == 2 ? char16_t(kAlphabet[(pair >> 6) & 63]) : u'=';
        *out++ = u'=';
    }
    return out;
}

// The 6-bit values of the alphabet's characters; 0xff for every other character below 128.
struct SextetTable
{
    unsigned char values[128];
    constexpr SextetTable()
        : values()
    {
        for (unsigned char& value : values) {
            value = 0xff;
        }
        // Stops at 64 so that the terminating zero of kAlphabet gets no value.
        for (int i = 0; i < 64; ++i) {
            values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
        }
    }
};
constexpr SextetTable kSextets;

// The 6-bit value of a character, 0xff for anything outside the alphabet.
unsigned sextet(char16_t c)
{
    return c < 128 ? kSextets.values[c] : 0xffu;
}

// The well-formed case; false for anything the strict decoder has to judge.
bool decodeFast(QStringView part, CryptoBuffer& out)
{
    const qsizetype n = part.size();
    if (n == 0 || n % 4 != 0) {
        return false;
    }
    const char16_t* in = part.utf16();
    // The length is at least 4 here, so both reads stay inside the part. A "=" anywhere else has
    // no sextet and is refused below.
    const qsizetype padding = (in[n - 1] == u'=' ? (in[n - 2] == u'=' ? 2 : 1) : 0);
    const qsizetype start = out.size();
    // Makes room for the unpadded size; the last resize cuts off what padding leaves unused.
    out.resize(start + n / 4 * 3);
    auto* dest = reinterpret_cast<unsigned char*>(out.data() + start);
    const qsizetype whole = padding == 0 ? n : n - 4;
    for (qsizetype i = 0; i < whole; i += 4) {
        const unsigned a = sextet(in[i]);
        const unsigned b = sextet(in[i + 1]);
        const unsigned c = sextet(in[i + 2]);
        const unsigned d = sextet(in[i + 3]);
        // Valid sextets use the low six bits only, so their OR exceeds 63 exactly when one of them
        // is 0xff.
        if ((a | b | c | d) > 63) {
            // Takes back the bytes written so far; otherwise the strict path would append after a
            // partial result.
            out.resize(start);
            return false;
        }
        const unsigned bits = a << 18 | b << 12 | c << 6 | d;
        *dest++ = static_cast<unsigned char>(bits >> 16);
        *dest++ = static_cast<unsigned char>(bits >> 8);
        *dest++ = static_cast<unsigned char>(bits);
    }
    if (padding > 0) {
        const unsigned a = sextet(in[n - 4]);
        const unsigned b = sextet(in[n - 3]);
        const unsigned c = padding == 1 ? sextet(in[n - 2]) : 0;
        // Spare bits before the padding must be zero: one text per byte string.
        const unsigned spare = padding == 2 ? (b & 0x0f) : (c & 0x03);
        // "AQ==" has b = 16, no spare bits, and gives the byte 01; "AR==" has b = 17, spare bit 1,
        // and is refused.
        if ((a | b | c) > 63 || spare != 0) {
            out.resize(start);
            return false;
        }
        *dest++ = static_cast<unsigned char>(a << 2 | b >> 4);
        if (padding == 1) {
            *dest++ = static_cast<unsigned char>((b << 4 | c >> 2) & 0xff);
        }
    }
    out.resize(reinterpret_cast<char*>(dest) - out.data());
    return true;
}

}  // namespace

QString joinSealedText(QByteArrayView header, QByteArrayView nonce, QByteArrayView sealed)
{
    // The 2 is for the colons. The text starts uninitialized, so the writes below must fill it
    // exactly.
    QString text(encodedLength(header.size()) + encodedLength(nonce.size()) + encodedLength(sealed.size()) + 2,
                 Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    out = encode(header, out);
    *out++ = u':';
    out = encode(nonce, out);
    *out++ = u':';
    encode(sealed, out);
    return text;
}

// The views point into the caller's text and are valid only as long as it is.
std::optional<std::array<QStringView, 3>> splitSealedText(QStringView text)
{
    const qsizetype first = text.indexOf(u':');
    if (text.isEmpty() || first < 0) {
        return std::nullopt;
    }
    const qsizetype second = text.indexOf(u':', first + 1);
    // A third colon is refused, but an empty part such as in "a::b" passes here and fails in
    // decodeSealedPart.
    if (second < 0 || text.indexOf(u':', second + 1) >= 0) {
        return std::nullopt;
    }
    return std::array<QStringView, 3>{text.first(first), text.sliced(first + 1, second - first - 1),
                                      text.sliced(second + 1)};
}

void decodeSealedPart(QStringView part, CryptoBuffer& out)
{
    if (decodeFast(part, out)) {
        return;
    }
    const QByteArray decoded = decodeBase64Strict(part.toUtf8());
    out.append(decoded.constData(), decoded.size());
}

}  // namespace sorvantik
