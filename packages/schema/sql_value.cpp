/*
 * Renders SQL values as readable text and reads a row's values by column name. A row keeps its
 * values by position, while the hash from name to position sits in a columns object that the rows
 * of a result share. A typed read therefore finds the position first, then leaves the type check
 * to the free functions for single values.
 */
#include "packages/schema/sql_value.h"

#include "packages/schema/sql_value_reads.h"

#include "packages/core/app_error.h"

namespace sorvantik {

QString sqlValueText(const SqlValue& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return QStringLiteral("NULL");
            } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                // Embedded quotes are not doubled: a'b comes out as 'a'b', which is readable but
                // no valid SQL literal.
                return QLatin1Char('\'') + v + QLatin1Char('\'');
            } else {
                return QStringLiteral("x'") + QString::fromLatin1(v.toHex()) + QLatin1Char('\'');
            }
        },
        value);
}

SqlColumns::SqlColumns(QStringList names)
    : m_names(std::move(names))
{
    // Uses m_names because the parameter has already been moved from.
    m_index.reserve(m_names.size());
    for (int i = 0; i < m_names.size(); ++i) {
        // The first of two equal names wins, as SQLite's own lookup does.
        if (!m_index.contains(m_names.at(i))) {
            // For the names id, name, id the hash holds id at 0 and name at 1; position 2 is
            // reachable only through at(2).
            m_index.insert(m_names.at(i), i);
        }
    }
}

const SqlValue& SqlRow::value(const QString& column) const
{
    // A default-constructed row has no columns object and ends in the same error as an unknown
    // name.
    const int index = m_columns ? m_columns->indexOf(column) : -1;
    if (index < 0) {
        throw StateError(QStringLiteral("Spalte fehlt im Ergebnis: ") + column);
    }
    return m_values.at(index);
}

qint64 SqlRow::integer(const QString& column) const
{
    return integerOf(value(column), column);
}

std::optional<qint64> SqlRow::optionalInteger(const QString& column) const
{
    return optionalIntegerOf(value(column), column);
}

QString SqlRow::text(const QString& column) const
{
    return textOf(value(column), column);
}

std::optional<QString> SqlRow::optionalText(const QString& column) const
{
    return optionalTextOf(value(column), column);
}

}  // namespace sorvantik
