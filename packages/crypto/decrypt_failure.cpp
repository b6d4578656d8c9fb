#include "packages/crypto/decrypt_failure.h"

namespace sorvantik {

namespace {

template<class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};

}  // namespace

DecryptFailure::DecryptFailure(DecryptOutcome outcome)
    : AppError(describe(outcome))
    , m_outcome(std::move(outcome))
{
}

QString DecryptFailure::describe(const DecryptOutcome& outcome)
{
    return std::visit(
        Overloaded{
            [](const DecryptCorrupt& o) {
                return QStringLiteral("DecryptFailure: Integritätsfehler (%1)").arg(o.cause);
            },
            [](const DecryptUnsupportedFormat& o) {
                return QStringLiteral("DecryptFailure: unbekannte Format-Version (%1)").arg(o.version);
            },
            [](const DecryptForeignKey& o) {
                return QStringLiteral("DecryptFailure: fremder Schlüssel (%1)").arg(o.keyId);
            },
            [](const DecryptOk&) { return QStringLiteral("DecryptFailure: (kein Fehler)"); },
        },
        outcome);
}

}  // namespace sorvantik
