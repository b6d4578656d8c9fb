#pragma once

// The raw side's writes: one prepared statement stepped over rows of bound values, as sqlite3 alone
// would do it. Values bind by their kind, so the raw side writes what our side writes.
#include "packages/schema/sql_value.h"

#include <QList>

#include <sqlite3.h>

#include <variant>

namespace sorvantik::bench {

inline void bindSqlValues(sqlite3_stmt* statement, const QList<SqlValue>& row)
{
    for (qsizetype c = 0; c < row.size(); ++c) {
        const SqlValue& value = row.at(c);
        const int index = int(c) + 1;
        if (const auto* text = std::get_if<QString>(&value)) {
            sqlite3_bind_text16(statement, index, text->utf16(), int(text->size() * 2), SQLITE_TRANSIENT);
        } else if (const auto* number = std::get_if<qint64>(&value)) {
            sqlite3_bind_int64(statement, index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(statement, index, *real);
        } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
            sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(statement, index);
        }
    }
}

// Steps the statement once per row; false when a row was not written.
inline bool stepRows(sqlite3_stmt* statement, const QList<QList<SqlValue>>& rows)
{
    bool written = true;
    for (const QList<SqlValue>& row : rows) {
        bindSqlValues(statement, row);
        written = sqlite3_step(statement) == SQLITE_DONE && written;
        sqlite3_reset(statement);
    }
    return written;
}

}  // namespace sorvantik::bench
