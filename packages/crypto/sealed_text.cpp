#include "packages/crypto/sealed_text.h"

#include "packages/crypto/strict_base64.h"

#include <cstring>

namespace sorvantik {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

qsizetype encodedLength(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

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
        const unsigned pair = unsigned(in[i]) << 16 | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *out++ = char16_t(kAlphabet[pair >> 18]);
        *out++ = char16_t(kAlphabet[(pair >> 12) & 63]);
        *out++ = rest == 2 ? char16_t(kAlphabet[(pair >> 6) & 63]) : u'=';
        *out++ = u'=';
    }
    return out;
}

// The 6-bit value of an alphabet character, -1 for anything else.
int sextet(char16_t c)
{
    if (c >= u'A' && c <= u'Z') {
        return c - u'A';
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + 26;
    }
    if (c >= u'0' && c <= u'9') {
        return c - u'0' + 52;
    }
    if (c == u'+') {
        return 62;
    }
    return c == u'/' ? 63 : -1;
}

// The well-formed case; false for anything the strict decoder has to judge.
bool decodeFast(QStringView part, CryptoBuffer& out)
{
    const qsizetype n = part.size();
    if (n % 4 != 0) {
        return false;
    }
    qsizetype padding = 0;
    while (padding < 2 && padding < n && part[n - 1 - padding] == u'=') {
        ++padding;
    }
    const qsizetype start = out.size();
    out.resize(start + n / 4 * 3);
    auto* dest = reinterpret_cast<unsigned char*>(out.data() + start);
    const char16_t* in = part.utf16();
    unsigned bits = 0;
    int count = 0;
    for (qsizetype i = 0; i < n - padding; ++i) {
        const int value = sextet(in[i]);
        if (value < 0) {
            out.resize(start);
            return false;
        }
        bits = bits << 6 | unsigned(value);
        if (++count == 4) {
            *dest++ = static_cast<unsigned char>(bits >> 16);
            *dest++ = static_cast<unsigned char>(bits >> 8);
            *dest++ = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        *dest++ = static_cast<unsigned char>(bits >> 10);
        *dest++ = static_cast<unsigned char>(bits >> 2);
    } else if (count == 2) {
        *dest++ = static_cast<unsigned char>(bits >> 4);
    } else if (count == 1) {
        // A lone character carries no whole byte; let the strict decoder judge it.
        out.resize(start);
        return false;
    }
    out.resize(reinterpret_cast<char*>(dest) - out.data());
    return true;
}

}  // namespace

QString joinSealedText(QByteArrayView header, QByteArrayView nonce, QByteArrayView sealed)
{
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

std::optional<std::array<QStringView, 3>> splitSealedText(QStringView text)
{
    const qsizetype first = text.indexOf(u':');
    if (text.isEmpty() || first < 0) {
        return std::nullopt;
    }
    const qsizetype second = text.indexOf(u':', first + 1);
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
