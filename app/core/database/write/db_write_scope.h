#pragma once

#include "app/core/database/db_scope.h"
#include "packages/core/app_error.h"
#include "packages/core/async/write_scope.h"

namespace sorvantik {

// A running write of the app's database as the packages' ports see it.
class DbWriteScope final : public WriteScope
{
public:
    explicit DbWriteScope(DbScope& scope)
        : m_scope(scope)
    {
    }

    // The write behind a port's scope; a scope of another kind is a programming error.
    static DbScope& of(WriteScope& scope)
    {
        if (auto* own = dynamic_cast<DbWriteScope*>(&scope)) {
            return own->m_scope;
        }
        throw StateError(QStringLiteral("Fremder Schreib-Kontext"));
    }

private:
    DbScope& m_scope;
};

}  // namespace sorvantik
