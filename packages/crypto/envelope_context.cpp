#include "packages/crypto/envelope_context.h"

namespace sorvantik {

QByteArray aadLabel(EnvelopeContext context)
{
    switch (context) {
    case EnvelopeContext::dekWrapV1:
        return QByteArrayLiteral("sorvantik:dek-wrap:v1");
    case EnvelopeContext::pinWrapV1:
        return QByteArrayLiteral("sorvantik:pin-wrap:v1");
    }
    return {};
}

bool withKeyId(EnvelopeContext context)
{
    switch (context) {
    case EnvelopeContext::dekWrapV1:
    case EnvelopeContext::pinWrapV1:
        return false;
    }
    return false;
}

}  // namespace sorvantik
