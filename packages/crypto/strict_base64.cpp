#include "packages/crypto/strict_base64.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

[[noreturn]] void refuse(qsizetype length)
{
    throw FormatException(QStringLiteral("Kein gültiges Base64 (Länge %1)").arg(length));
}

}  // namespace

QByteArray decodeBase64Strict(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0) {
        refuse(n);
    }
    qsizetype padding = 0;
    while (padding < 2 && padding < n && text[n - 1 - padding] == '=') {
        ++padding;
    }
    for (qsizetype i = 0; i < n - padding; ++i) {
        if (!isAlphabet(text[i])) {
            refuse(n);
        }
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        refuse(n);
    }
    return decoded.decoded;
}

}  // namespace sorvantik
