#include "packages/crypto/field_crypto_context.h"

namespace sorvantik {

QByteArray FieldCryptoContext::aad() const
{
    return QByteArrayLiteral("sorvantik:field:v1|") + recordId.toUtf8() + '|' + field.text().toUtf8();
}

}  // namespace sorvantik
