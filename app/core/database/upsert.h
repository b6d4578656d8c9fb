#pragma once

#include "app/core/database/sql_executor.h"
#include "app/core/database/tables/table_writes.h"

#include <QStringList>

#include <algorithm>

namespace sorvantik {

// A row whose column map always keeps its NULLs, whatever the caller asks for: the update part of an
// upsert then sets every column, so a NULL in the new row clears the stored value.
template<typename Table>
class ExplicitNulls
{
public:
    explicit ExplicitNulls(const typename Table::Row& row)
        : m_row(row)
    {
    }
    ColumnValues toColumns(bool /*nullToAbsent*/ = false) const { return Table::toColumns(m_row, false); }

private:
    const typename Table::Row& m_row;
};

// INSERT ... ON CONFLICT (<primary key>) DO UPDATE SET every other column = excluded.column. A conflict
// on another unique index is not handled and fails with SQLite's constraint error.
template<typename Table>
SqlStatement upsertStatement(const typename Table::Row& row)
{
    static_assert(!Table::isView(), "views cannot be written");
    const QStringList key = Table::primaryKey();
    Q_ASSERT(!key.isEmpty());
    const ColumnValues values = ExplicitNulls<Table>(row).toColumns(true);
    QStringList keyColumns;
    QStringList assignments;
    for (const QString& column : key) {
        keyColumns.append(quoteIdentifier(column));
    }
    for (const auto& [name, value] : values) {
        if (!key.contains(name)) {
            assignments.append(quoteIdentifier(name) + QStringLiteral(" = \"excluded\".") + quoteIdentifier(name));
        }
    }
    const QString conflict =
        QStringLiteral("ON CONFLICT (") + keyColumns.join(QStringLiteral(", "))
        + (assignments.isEmpty() ? QStringLiteral(") DO NOTHING")
                                 : QStringLiteral(") DO UPDATE SET ") + assignments.join(QStringLiteral(", ")));
    return insertStatement<Table>(values, conflict);
}

// Inserts the row, or overwrites every column of the stored row with the same key (NULLs included).
// Yields the rowid.
template<typename Table>
QCoro::Task<qint64> upsertRow(const SqlExecutor& executor, typename Table::Row row)
{
    SqlStatement statement = upsertStatement<Table>(row);
    auto running = executor.run(std::move(statement));
    const auto result = co_await running;
    co_return result.lastInsertRowid;
}

// Adds one whole-row upsert per row, in list order, to a batch (run with runUpserts). The text depends
// only on the column names, so rows that name the same columns share one text, made once.
template<typename Table>
void upsertAll(QList<SqlStatement>& batch, const QList<typename Table::Row>& rows)
{
    QStringList names;
    QString sql;
    for (const auto& row : rows) {
        ColumnValues values = ExplicitNulls<Table>(row).toColumns(true);
        const bool same = !sql.isEmpty() && values.size() == names.size()
                          && std::equal(values.cbegin(), values.cend(), names.cbegin(),
                                        [](const auto& value, const QString& name) { return value.first == name; });
        if (!same) {
            SqlStatement statement = upsertStatement<Table>(row);
            names.clear();
            for (const auto& value : values) {
                names.append(value.first);
            }
            sql = statement.sql;
            batch.append(std::move(statement));
            continue;
        }
        QList<SqlValue> args;
        args.reserve(values.size());
        for (auto& value : values) {
            args.append(std::move(value.second));
        }
        batch.append(SqlStatement(StatementKind::insert, sql, std::move(args)));
    }
}

// Runs upserts made by upsertAll, all or none: one prepared statement over every row when they share
// their text (the rows of one table do), else one batch.
QCoro::Task<void> runUpserts(const SqlExecutor& executor, QList<SqlStatement> statements);

}  // namespace sorvantik
