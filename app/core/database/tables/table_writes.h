/*
 * Builds parameterised INSERT and UPDATE statements from a table's column description, runs them
 * on an SqlExecutor as coroutines, and reads rows back. A companion passes through the client
 * defaults, then the integrity check, then becomes column values, then a statement; a whole row
 * goes straight to column values, with neither defaults nor check. Column values travel as bound
 * arguments, while names are quoted into the text. A conflict tail and a WHERE condition are
 * spliced in as given, so they must already be valid SQL. The coroutines keep the executor by
 * reference, so it must outlive the task they return.
 */
#pragma once

#include "app/core/database/sql_executor.h"
#include "packages/core/app_constants.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/schema/companion.h"

#include <QStringList>
#include <QUuid>

#include <optional>

namespace sorvantik {

// INSERT INTO "table" ("a", "b") VALUES (?, ?) followed by `tail` (a conflict clause, or nothing).
template<typename Table>
SqlStatement insertStatement(const ColumnValues& values, const QString& tail = {})
{
    // The three lists grow in step, so the n-th name, the n-th mark and the n-th argument belong
    // together. Values for id and seat give ("id", "seat") VALUES (?, ?) with the two arguments in
    // that same order.
    QStringList names;
    QStringList marks;
    QList<SqlValue> args;
    for (const auto& [name, value] : values) {
        names.append(quoteIdentifier(name));
        marks.append(QStringLiteral("?"));
        args.append(value);
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(Table::entityName());
    // SQLite accepts no empty column list, so an insert without values must take the DEFAULT
    // VALUES form.
    sql += names.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                           : QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                                 + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The tail adds text only. The arguments are those of the column values, so a placeholder
    // inside the tail would have nothing bound to it.
    if (!tail.isEmpty()) {
        sql += QLatin1Char(' ') + tail;
    }
    return SqlStatement(StatementKind::insert, sql, args);
}

// Fills the absent columns that have a client default: a new UUID v4 for ids, now for updated_at,
// the stored date bounds for the validity of a lesson.
template<typename Table>
void applyClientDefaults(Companion<Table>& companion)
{
    // Visits the columns through their compile-time descriptions, because get and set are
    // addressed by member pointer and need the column's type, not just its name.
    Table::forEachColumn([&](const auto& column, std::size_t) {
        using C = std::remove_cvref_t<decltype(column)>;
        // A value the caller has set wins over the default, which lets a caller supply its own id
        // or validity dates.
        if (column.clientDefault == ClientDefault::none || companion.template get<C::member>().present()) {
            return;
        }
        // The branch is chosen at compile time by field type, since set takes a value of the
        // field's own type and the other branches would not compile. A default kind that does not
        // fit the field type matches nothing and leaves the column absent.
        if constexpr (std::is_same_v<typename C::Field, QString>) {
            if (column.clientDefault == ClientDefault::uuidV4) {
                // WithoutBraces yields the plain 36-character form: 32 hexadecimal digits and 4
                // hyphens.
                companion.template set<C::member>(QUuid::createUuid().toString(QUuid::WithoutBraces));
            }
        } else if constexpr (std::is_same_v<typename C::Field, Instant>) {
            if (column.clientDefault == ClientDefault::currentInstant) {
                companion.template set<C::member>(Instant::now());
            }
        } else if constexpr (std::is_same_v<typename C::Field, CalendarDay>) {
            // Both bounds share the CalendarDay type, so the default kind tells the start of the
            // validity from its end.
            if (column.clientDefault == ClientDefault::minDbDate) {
                companion.template set<C::member>(AppConstants::minDbDate());
            } else if (column.clientDefault == ClientDefault::maxDbDate) {
                companion.template set<C::member>(AppConstants::maxDbDate());
            }
        }
    });
}

// The insert of a companion, client defaults filled and checked; refused with InvalidDataException.
template<typename Table>
SqlStatement companionInsertStatement(Companion<Table> companion)
{
    // Defaults go in before the check, so that the check sees the values that will really be
    // written. The companion was taken by value, so the caller's object does not receive the
    // generated id or time.
    applyClientDefaults(companion);
    // With true the check applies the insert rules, under which a required field left absent is a
    // problem.
    const auto problems = companion.validateIntegrity(true);
    if (!problems.isEmpty()) {
        throw InvalidDataException(Table::entityName(), problems);
    }
    ColumnValues values = companion.toColumns();
    // The rowid is kept apart from the table's own columns and is written only when the caller set
    // one; otherwise SQLite assigns it.
    if (companion.rowid().present()) {
        values.append({QStringLiteral("rowid"), companion.rowid().value()});
    }
    return insertStatement<Table>(values);
}

// Inserts through a companion; yields the new row's rowid.
template<typename Table>
QCoro::Task<qint64> insertCompanion(const SqlExecutor& executor, Companion<Table> companion)
{
    // The statement is complete before the executor is called. A refused companion therefore runs
    // no SQL, and its exception reaches whoever awaits the task.
    SqlStatement statement = companionInsertStatement(std::move(companion));
    auto running = executor.run(std::move(statement));
    const auto result = co_await running;
    // For a table with a text key this is SQLite's own row number, not the id. A caller that needs
    // a generated id has to set it beforehand or read the row back.
    co_return result.lastInsertRowid;
}

// Inserts a whole row; yields its rowid.
template<typename Table>
QCoro::Task<qint64> insertRow(const SqlExecutor& executor, typename Table::Row row)
{
    // The row is written as it stands: no id or time is filled in and no length is checked, so
    // only SQLite's constraints can refuse it.
    SqlStatement statement = insertStatement<Table>(Table::toColumns(row));
    auto running = executor.run(std::move(statement));
    const auto result = co_await running;
    co_return result.lastInsertRowid;
}

// UPDATE "table" SET <present values> WHERE <where>; none when the companion sets nothing.
template<typename Table>
std::optional<SqlStatement> updateCompanionStatement(const Companion<Table>& companion, const QString& where,
                                                     const QList<SqlValue>& whereArgs = {})
{
    // With false the check does not demand the absent fields, since an update names just the
    // columns it changes. Values that are present are still checked.
    const auto problems = companion.validateIntegrity(false);
    if (!problems.isEmpty()) {
        throw InvalidDataException(Table::entityName(), problems);
    }
    QStringList assignments;
    QList<SqlValue> args;
    // For a companion that sets only seat, with the condition id = ?, this yields SET "seat" = ?
    // WHERE id = ?, and the arguments are the seat followed by the id.
    for (const auto& [name, value] : companion.toColumns()) {
        assignments.append(quoteIdentifier(name) + QStringLiteral(" = ?"));
        args.append(value);
    }
    // An UPDATE with nothing after SET is a syntax error, so an empty companion yields no
    // statement at all.
    if (assignments.isEmpty()) {
        return std::nullopt;
    }
    // Placeholders are bound from left to right and SET stands before WHERE, so the condition's
    // arguments must follow the assigned values.
    args.append(whereArgs);
    // WHERE is written in every case, unlike in selectRows, so the condition must not be empty. An
    // update of all rows needs an explicit condition that is true for each of them.
    return SqlStatement(StatementKind::update,
                        QStringLiteral("UPDATE ") + quoteIdentifier(Table::entityName()) + QStringLiteral(" SET ")
                            + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                        args);
}

// The same, run; yields the number of changed rows.
template<typename Table>
QCoro::Task<qint64> updateCompanion(const SqlExecutor& executor, Companion<Table> companion, QString where,
                                    QList<SqlValue> whereArgs = {})
{
    // The companion, condition and arguments are parameters by value, so they live in the
    // coroutine's frame and stay valid while it is suspended.
    std::optional<SqlStatement> statement = updateCompanionStatement<Table>(companion, where, whereArgs);
    // The result 0 without touching the database looks the same to the caller as an update whose
    // condition matched no row.
    if (!statement) {
        co_return 0;
    }
    auto running = executor.run(std::move(*statement));
    const auto result = co_await running;
    co_return result.changes;
}

// SELECT * FROM "table" [WHERE ...], mapped to rows.
template<typename Table>
QCoro::Task<QList<typename Table::Row>> selectRows(const SqlExecutor& executor, QString where = {},
                                                   QList<SqlValue> args = {})
{
    // There is no ORDER BY, so the order of the rows is not defined unless the caller's text adds
    // one after its condition.
    QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(Table::entityName());
    // An empty condition drops the keyword as well and selects the whole table.
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    auto selecting = executor.select(sql, args);
    const SqlRows rows = co_await selecting;
    co_return Table::mapAll(rows);
}

}  // namespace sorvantik
