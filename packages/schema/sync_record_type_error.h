#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// A sync record that cannot become a row: not a JSON object, a required member missing or null, or a
// member of the wrong JSON type. The message names the table and the member, never the value.
class SyncRecordTypeError : public AppError
{
public:
    SyncRecordTypeError(const QString& table, const QString& member, const QString& problem)
        : AppError(QStringLiteral("Sync-Datensatz aus ") + table
                   + (member.isEmpty() ? QString() : QStringLiteral(": \u201E") + member + QStringLiteral("\u201C"))
                   + QLatin1Char(' ') + problem + QLatin1Char('.'))
        , m_table(table)
        , m_member(member)
    {
    }
    const QString& table() const noexcept { return m_table; }
    const QString& member() const noexcept { return m_member; }

private:
    QString m_table;
    QString m_member;
};

}  // namespace sorvantik
