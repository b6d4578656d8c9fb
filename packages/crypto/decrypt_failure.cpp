#include "packages/crypto/decrypt_failure.h"

namespace sorvantik {

DecryptFailure::DecryptFailure(DecryptOutcome outcome)
    : AppError(describe(outcome))
    , m_outcome(std::move(outcome))
{
}

QString DecryptFailure::describe(const DecryptOutcome& outcome)
{
    if (const auto* corrupt = std::get_if<DecryptCorrupt>(&outcome)) {
        return QStringLiteral("DecryptFailure: Integritätsfehler (%1)").arg(corrupt->cause);
    }
    if (const auto* newer = std::get_if<DecryptUnsupportedFormat>(&outcome)) {
        return QStringLiteral("DecryptFailure: unbekannte Format-Version (%1)").arg(newer->version);
    }
    if (const auto* foreign = std::get_if<DecryptForeignKey>(&outcome)) {
        return QStringLiteral("DecryptFailure: fremder Schlüssel (%1)").arg(foreign->keyId);
    }
    return QStringLiteral("DecryptFailure: (kein Fehler)");
}

}  // namespace sorvantik
