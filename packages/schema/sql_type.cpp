#include "packages/schema/sql_type.h"

#include "packages/core/app_error.h"

namespace sorvantik {

// SQLite's column affinity already turns stored values into the column's type; these accept the
// other form only where it converts without loss.

QString SqlType<QString>::fromSql(const SqlValue& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<qint64>(&value)) {
        return QString::number(*number);
    }
    throw StateError(QStringLiteral("Kein Text in der Spalte: ") + sqlValueText(value));
}

qint64 SqlType<qint64>::fromSql(const SqlValue& value)
{
    if (const auto* number = std::get_if<qint64>(&value)) {
        return *number;
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        bool ok = false;
        const qint64 number = text->toLongLong(&ok);
        if (ok) {
            return number;
        }
    }
    throw StateError(QStringLiteral("Keine Ganzzahl in der Spalte: ") + sqlValueText(value));
}

}  // namespace sorvantik
