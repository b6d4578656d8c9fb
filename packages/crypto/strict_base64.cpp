#include "packages/crypto/strict_base64.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

// The six bits a character of the standard alphabet stands for; -1 for any other character.
int sextetOf(char c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    return c == '/' ? 63 : -1;
}

[[noreturn]] void refuse(qsizetype length)
{
    throw FormatException(QStringLiteral("Kein gültiges Base64 (Länge %1)").arg(length));
}

}  // namespace

QByteArray decodeBase64Strict(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        throw FormatException(QStringLiteral("Kein gültiges Base64 (leer)"));
    }
    if (n % 4 != 0) {
        refuse(n);
    }
    qsizetype padding = 0;
    while (padding < 2 && padding < n && text[n - 1 - padding] == '=') {
        ++padding;
    }
    for (qsizetype i = 0; i < n - padding; ++i) {
        if (sextetOf(text[i]) < 0) {
            refuse(n);
        }
    }
    // Only one text stands for given bytes: the bits that padding leaves over must be zero.
    const int spareBits = padding == 2 ? 0x0f : padding == 1 ? 0x03 : 0;
    if ((sextetOf(text[n - 1 - padding]) & spareBits) != 0) {
        refuse(n);
    }
    // Decoded here, not by Qt: the text may be a key, and no copy of it is made on the way.
    QByteArray decoded(n / 4 * 3 - padding, Qt::Uninitialized);
    qsizetype out = 0;
    for (qsizetype i = 0; i < n; i += 4) {
        const int a = sextetOf(text[i]);
        const int b = sextetOf(text[i + 1]);
        const int c = text[i + 2] == '=' ? 0 : sextetOf(text[i + 2]);
        const int d = text[i + 3] == '=' ? 0 : sextetOf(text[i + 3]);
        const quint32 bits = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | quint32(d);
        decoded[out++] = char(bits >> 16);
        if (out < decoded.size()) {
            decoded[out++] = char((bits >> 8) & 0xff);
        }
        if (out < decoded.size()) {
            decoded[out++] = char(bits & 0xff);
        }
    }
    return decoded;
}

}  // namespace sorvantik
