#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace sorvantik {

// One value as SQLite stores it; std::nullptr_t is NULL.
using SqlValue = std::variant<std::nullptr_t, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& value)
{
    return std::holds_alternative<std::nullptr_t>(value);
}

template<typename T>
struct IsOptional : std::false_type
{
};
template<typename T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

// A C++ value as a statement parameter: integers and booleans as INTEGER, texts as TEXT, an empty
// optional as NULL.
template<typename T>
SqlValue toSqlValue(const T& value)
{
    if constexpr (std::is_same_v<T, SqlValue>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (std::is_same_v<T, bool>) {
        return qint64(value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return qint64(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return double(value);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return value;
    } else if constexpr (IsOptional<T>::value) {
        return value ? toSqlValue(*value) : SqlValue(nullptr);
    } else {
        return QString(value);
    }
}

template<typename... A>
QList<SqlValue> sqlArgs(const A&... args)
{
    QList<SqlValue> values;
    values.reserve(sizeof...(A));
    (values.append(toSqlValue(args)), ...);
    return values;
}

// Debug text of a value: NULL, the number, or the text in single quotes.
QString sqlValueText(const SqlValue& value);

// An SQL identifier in double quotes, embedded double quotes doubled; for names that come from the
// database itself (sqlite_master) or from declarations.
inline QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Which entry point a statement came through; the interceptors decide by it.
enum class StatementKind { select, insert, update, remove, custom };

// One statement with its parameters. Not an aggregate on purpose (docs/ARCHITECTURE.md, "Async rules").
struct SqlStatement
{
    SqlStatement() = default;
    SqlStatement(StatementKind kind, QString sql, QList<SqlValue> args = {})
        : kind(kind)
        , sql(std::move(sql))
        , args(std::move(args))
    {
    }

    StatementKind kind = StatementKind::custom;
    QString sql;
    QList<SqlValue> args;
    // Set while the write seal is closed: the worker refuses the statement unless SQLite, having
    // prepared it, says it only reads.
    bool mustOnlyRead = false;
};

// The column names of one result, shared by all of its rows.
class SqlColumns
{
public:
    explicit SqlColumns(QStringList names);

    const QStringList& names() const { return m_names; }
    // -1 when the result has no such column.
    int indexOf(const QString& name) const { return m_index.value(name, -1); }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
};

class SqlRow
{
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const SqlColumns> columns, QList<SqlValue> values)
        : m_columns(std::move(columns))
        , m_values(std::move(values))
    {
    }

    int size() const { return int(m_values.size()); }
    const SqlValue& at(int index) const { return m_values.at(index); }
    bool contains(const QString& column) const { return m_columns && m_columns->indexOf(column) >= 0; }
    // Throws a StateError when the result has no such column.
    const SqlValue& value(const QString& column) const;
    const SqlColumns* columns() const { return m_columns.get(); }
    const std::shared_ptr<const SqlColumns>& sharedColumns() const { return m_columns; }

    // Typed reads of one column; they throw a StateError when the stored value has another type.
    qint64 integer(const QString& column) const;
    std::optional<qint64> optionalInteger(const QString& column) const;
    QString text(const QString& column) const;
    std::optional<QString> optionalText(const QString& column) const;

private:
    std::shared_ptr<const SqlColumns> m_columns;
    QList<SqlValue> m_values;
};

using SqlRows = QList<SqlRow>;

}  // namespace sorvantik
