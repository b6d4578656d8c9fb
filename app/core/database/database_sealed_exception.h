#pragma once

#include "packages/core/app_error.h"

#include <QString>

namespace sorvantik {

// A write refused by the write seal (between a wipe or the first opening and the next session).
class DatabaseSealedException : public AppError
{
public:
    explicit DatabaseSealedException(const QString& table)
        : AppError(QStringLiteral("DatabaseSealedException: Schreibversuch auf eine stillgelegte Datenbank "
                                  "(zwischen Wipe und nächster Sitzung), Tabelle ")
                   + table + QLatin1Char('.'))
        , m_table(table)
    {
    }

    // One table name, several joined by ",", "custom" or "batch".
    const QString& table() const noexcept { return m_table; }

private:
    QString m_table;
};

}  // namespace sorvantik
