#pragma once

#include "packages/core/app_error.h"

#include <QString>

namespace sorvantik {

// An error reported by SQLite. Its text begins with "SqliteException(<extended code>)", which is what
// sqliteExtendedCode reads back.
class SqliteException : public AppError
{
public:
    SqliteException(int extendedCode, const QString& message, QString sql = {})
        : AppError(QStringLiteral("SqliteException(%1): %2").arg(extendedCode).arg(message))
        , m_extendedCode(extendedCode)
        , m_sql(std::move(sql))
    {
    }

    int extendedCode() const noexcept { return m_extendedCode; }
    int primaryCode() const noexcept { return m_extendedCode & 0xff; }
    // The statement that failed, for diagnosis; never shown to the user.
    const QString& sql() const noexcept { return m_sql; }

private:
    int m_extendedCode;
    QString m_sql;
};

}  // namespace sorvantik
