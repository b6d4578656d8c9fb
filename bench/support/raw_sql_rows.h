#pragma once

// The raw side's writes: one prepared statement stepped over rows of bound values, as sqlite3 alone
// would do it. Values bind by their kind, so the raw side writes what our side writes.
#include "packages/schema/sql_value.h"

#include <QList>
#include <QString>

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

// The raw side of the sync benches: its own connection to the database file (foreign keys on) with
// one upsert prepared, writing rows as a pull does: one transaction, change capture off.
// A second statement (`alsoSql`) writes rows of its own in the same transaction: the field clocks a
// pulled page stores beside its rows.
class RawUpsert
{
public:
    RawUpsert(const QString& file, const QString& sql, const QString& alsoSql = {})
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &m_upsert, nullptr);
        if (!alsoSql.isEmpty()) {
            sqlite3_prepare_v2(m_db, alsoSql.toUtf8().constData(), -1, &m_also, nullptr);
        }
    }
    ~RawUpsert()
    {
        sqlite3_finalize(m_upsert);
        sqlite3_finalize(m_also);
        sqlite3_close_v2(m_db);
    }
    RawUpsert(const RawUpsert&) = delete;
    RawUpsert& operator=(const RawUpsert&) = delete;

    // False when a row was not written or the commit failed.
    bool writeInOneTransaction(const QList<QList<SqlValue>>& rows, const QList<QList<SqlValue>>& alsoRows = {})
    {
        sqlite3_exec(m_db, "BEGIN; UPDATE sync_context SET is_syncing = 1", nullptr, nullptr, nullptr);
        bool written = stepRows(m_upsert, rows);
        if (m_also) {
            written = stepRows(m_also, alsoRows) && written;
        }
        return sqlite3_exec(m_db, "UPDATE sync_context SET is_syncing = 0; COMMIT", nullptr, nullptr, nullptr)
                   == SQLITE_OK
               && written;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_also = nullptr;
};

}  // namespace sorvantik::bench
