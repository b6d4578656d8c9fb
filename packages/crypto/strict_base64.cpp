#include "packages/crypto/strict_base64.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

// The six bits a character of the standard alphabet stands for; -1 for any other character.
int sextet(char c)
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
        if (sextet(text[i]) < 0) {
            refuse(n);
        }
    }
    // Only one text stands for given bytes: the bits that padding leaves over must be zero.
    const int spareBits = padding == 2 ? 0x0f : padding == 1 ? 0x03 : 0;
    if ((sextet(text[n - 1 - padding]) & spareBits) != 0) {
        refuse(n);
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        refuse(n);
    }
    return decoded.decoded;
}

}  // namespace sorvantik
