#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The vault record could not be read: a keychain error, or the cause "fremdes Format".
class VaultUnreadable : public AppError
{
public:
    explicit VaultUnreadable(const QString& cause)
        : AppError(QStringLiteral("VaultUnreadable: ") + cause)
        , m_cause(cause)
    {
    }
    const QString& cause() const noexcept { return m_cause; }

private:
    QString m_cause;
};

}  // namespace sorvantik
