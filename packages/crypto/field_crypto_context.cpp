#include "packages/crypto/field_crypto_context.h"

namespace sorvantik {

QByteArray FieldCryptoContext::aad() const
{
    CryptoBuffer bytes;
    appendAad(bytes);
    return QByteArray(bytes.constData(), bytes.size());
}

void FieldCryptoContext::appendAad(CryptoBuffer& out) const
{
    static constexpr char kPrefix[] = "sorvantik:field:v1|";
    out.append(kPrefix, sizeof kPrefix - 1);
    appendUtf8(out, recordId);
    out.append('|');
    appendUtf8(out, field.text());
}

}  // namespace sorvantik
