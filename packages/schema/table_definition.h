#pragma once

#include "packages/core/app_error.h"
#include "packages/schema/column.h"
#include "packages/schema/sql_value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorvantik {

// Column name and SQL value, in column order.
using ColumnValues = QList<std::pair<QString, SqlValue>>;

struct IndexDefinition
{
    int position = 0;  // the index's place among all indexes of the schema
    QString statement;
};

struct IntegrityProblem
{
    enum class Kind { missing, nullNotAllowed, tooShort };
    QString field;
    Kind kind = Kind::missing;
    int minLength = 0;  // for tooShort

    friend bool operator==(const IntegrityProblem&, const IntegrityProblem&) = default;
};

// A write refused before it reached SQLite, with the fields at fault.
class InvalidDataException : public ArgumentError
{
public:
    InvalidDataException(const QString& table, QList<IntegrityProblem> problems);
    const QList<IntegrityProblem>& problems() const noexcept { return m_problems; }

private:
    QList<IntegrityProblem> m_problems;
};

size_t sqlValueHash(const SqlValue& value, size_t seed);

// The generic part of every table (and view) declaration. A table is declared once, as a row struct
// whose fields are in column order and a definition deriving from this base:
//
//     struct SyncHlcData { qint64 id; qint64 wallUs; ...; friend bool operator==(...) = default; };
//
//     struct SyncHlcTable : TableDefinition<SyncHlcTable, SyncHlcData> {
//         static constexpr std::string_view sqlName = "sync_hlc";
//         static constexpr std::string_view rowName = "SyncHlcData";
//         static constexpr std::string_view companionName = "";        // none: never written through one
//         static constexpr int schemaPosition = 24;                     // place in the schema's entity order
//         static constexpr auto columnList = std::tuple(
//             column<&SyncHlcData::id>("id", "id"),
//             column<&SyncHlcData::wallUs>("wall_us", "wallUs"),
//             ...);
//         static constexpr std::array<std::string_view, 1> primaryKeyColumns{"id"};   // optional
//         static QStringList customConstraints();                        // optional, after the key
//         static QList<IndexDefinition> indexes();                       // optional
//         // static constexpr std::string_view viewQuery = "SELECT ...";  // makes it a view
//     };
//     SORVANTIK_SCHEMA_ENTITY(SyncHlcTable)
//
// The field types decide kind and storage (SqlType): QString TEXT, qint64 INTEGER, bool INTEGER 0/1
// with a CHECK, Instant INTEGER seconds, CalendarDay TEXT, enums with EnumNames TEXT by name,
// std::optional<...> nullable. The header goes into tables/; the build finds the marker line and adds
// the entity to allSchemaEntities() in the order of schemaPosition. Nothing else needs an edit.
template<typename Derived, typename RowType>
class TableDefinition
{
public:
    using Row = RowType;

    static QString entityName() { return toQString(Derived::sqlName); }
    static constexpr bool isView()
    {
        return requires
        {
            Derived::viewQuery;
        };
    }
    static constexpr std::size_t columnCount()
    {
        return std::tuple_size_v<std::remove_cvref_t<decltype(Derived::columnList)>>;
    }

    static QStringList primaryKey()
    {
        QStringList names;
        if constexpr (requires { Derived::primaryKeyColumns; }) {
            for (const auto name : Derived::primaryKeyColumns) {
                names.append(toQString(name));
            }
        }
        return names;
    }
    static QStringList tableConstraints()
    {
        if constexpr (requires { Derived::customConstraints(); }) {
            return Derived::customConstraints();
        } else {
            return {};
        }
    }
    static QList<IndexDefinition> indexDefinitions()
    {
        if constexpr (requires { Derived::indexes(); }) {
            return Derived::indexes();
        } else {
            return {};
        }
    }

    // $columns: the column objects in declaration order, a new list on each call.
    static QList<ColumnInfo> columns()
    {
        QList<ColumnInfo> infos;
        const QStringList key = primaryKey();
        forEachColumn([&](const auto& column, std::size_t) {
            using C = std::remove_cvref_t<decltype(column)>;
            ColumnInfo info;
            info.name = toQString(column.name);
            info.field = toQString(column.field);
            info.kind = C::Sql::kind;
            info.nullable = C::Sql::nullable;
            info.primaryKey = key.contains(info.name);
            info.hasConverter = C::Sql::converted;
            info.constraint = toQString(column.constraint);
            info.sqlDefault = toQString(column.sqlDefault);
            info.clientDefault = column.clientDefault;
            info.minLength = int(column.minLength);
            const bool rowid = key.size() == 1 && info.primaryKey && info.kind == ColumnKind::integer;
            info.requiredOnInsert =
                !info.nullable && info.sqlDefault.isEmpty() && info.clientDefault == ClientDefault::none && !rowid;
            infos.append(info);
        });
        return infos;
    }

    // Built at the first call and kept.
    static const QHash<QString, ColumnInfo>& columnsByName()
    {
        static const QHash<QString, ColumnInfo> byName = [] {
            QHash<QString, ColumnInfo> map;
            for (const ColumnInfo& info : columns()) {
                map.insert(info.name, info);
            }
            return map;
        }();
        return byName;
    }

    static const QStringList& columnNames()
    {
        static const QStringList names = [] {
            QStringList list;
            forEachColumn([&](const auto& column, std::size_t) { list.append(toQString(column.name)); });
            return list;
        }();
        return names;
    }

    static QString createStatement();

    // A row from result columns named by the SQL names, each preceded by `prefix` and a dot when given.
    static Row map(const SqlRow& row, const QString& prefix = {})
    {
        return mapWith(row, cachedIndices(row.sharedColumns(), prefix));
    }
    static QList<Row> mapAll(const SqlRows& rows, const QString& prefix = {})
    {
        QList<Row> mapped;
        if (rows.isEmpty()) {
            return mapped;
        }
        mapped.reserve(rows.size());
        const auto indices = indicesIn(rows.first().columns(), prefix);
        for (const SqlRow& row : rows) {
            mapped.append(mapWith(row, indices));
        }
        return mapped;
    }

    // Where each column of the row type stands in a result; throws a StateError when one is missing.
    using Indices = std::vector<int>;
    static const Indices& indicesOf(const std::shared_ptr<const SqlColumns>& result)
    {
        return cachedIndices(result, {});
    }
    // A row from the values `at(index)` yields for the result positions `indices`: a SqlRow's, or the
    // columns of a statement being stepped (a RowReader).
    template<typename At>
    static Row mapAt(At&& at, const Indices& indices)
    {
        return mapAtImpl(at, indices, std::make_index_sequence<columnCount()>());
    }

    // With nullToAbsent, NULLs of nullable columns are left out.
    static ColumnValues toColumns(const Row& row, bool nullToAbsent = false)
    {
        ColumnValues values;
        values.reserve(qsizetype(columnCount()));
        forEachColumn([&](const auto& column, std::size_t index) {
            using C = std::remove_cvref_t<decltype(column)>;
            SqlValue value = C::Sql::toSql(row.*C::member);
            if (!(nullToAbsent && C::Sql::nullable && isNull(value))) {
                values.append({columnNames().at(qsizetype(index)), std::move(value)});
            }
        });
        return values;
    }

    // "Row(field: value, ...)"
    static QString toText(const Row& row)
    {
        QStringList parts;
        forEachColumn([&](const auto& column, std::size_t) {
            using C = std::remove_cvref_t<decltype(column)>;
            parts.append(toQString(column.field) + QStringLiteral(": ") + C::Sql::text(row.*C::member));
        });
        return toQString(Derived::rowName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    static size_t hash(const Row& row, size_t seed = 0)
    {
        forEachColumn([&](const auto& column, std::size_t) {
            using C = std::remove_cvref_t<decltype(column)>;
            seed = sqlValueHash(C::Sql::toSql(row.*C::member), seed);
        });
        return seed;
    }

    // Calls f(column, index) for every column in declaration order.
    template<typename F>
    static void forEachColumn(F&& f)
    {
        forEachColumnImpl(f, std::make_index_sequence<columnCount()>());
    }

private:
    template<typename F, std::size_t... I>
    static void forEachColumnImpl(F& f, std::index_sequence<I...>)
    {
        (f(std::get<I>(Derived::columnList), I), ...);
    }

    static Indices indicesIn(const SqlColumns* result, const QString& prefix)
    {
        Indices indices(columnCount());
        const QStringList& names = columnNames();
        for (std::size_t i = 0; i < indices.size(); ++i) {
            const QString name =
                prefix.isEmpty() ? names.at(qsizetype(i)) : prefix + QLatin1Char('.') + names.at(qsizetype(i));
            indices[i] = result ? result->indexOf(name) : -1;
            if (indices[i] < 0) {
                throw StateError(QStringLiteral("Spalte fehlt im Ergebnis: ") + name);
            }
        }
        return indices;
    }

    // The rows of one result (and of every run of one cached statement) share their column names; the
    // positions found for them are kept for the next row.
    static const Indices& cachedIndices(const std::shared_ptr<const SqlColumns>& result, const QString& prefix)
    {
        thread_local std::shared_ptr<const SqlColumns> columns;
        thread_local QString columnsPrefix;
        thread_local Indices indices;
        if (result != columns || prefix != columnsPrefix) {
            Indices found = indicesIn(result.get(), prefix);
            indices = std::move(found);
            columns = result;
            columnsPrefix = prefix;
        }
        return indices;
    }

    static Row mapWith(const SqlRow& row, const Indices& indices)
    {
        return mapAt([&row](int index) -> const SqlValue& { return row.at(index); }, indices);
    }

    // The row's fields are in column order, so the row is built in one aggregate initialisation.
    template<typename At, std::size_t... I>
    static Row mapAtImpl(At& at, const Indices& indices, std::index_sequence<I...>)
    {
        return Row{std::remove_cvref_t<decltype(std::get<I>(Derived::columnList))>::Sql::fromSql(at(indices[I]))...};
    }
};

template<typename Derived, typename RowType>
QString TableDefinition<Derived, RowType>::createStatement()
{
    const QString name = quoteIdentifier(entityName());
    if constexpr (isView()) {
        QStringList quoted;
        for (const QString& column : columnNames()) {
            quoted.append(quoteIdentifier(column));
        }
        return QStringLiteral("CREATE VIEW IF NOT EXISTS ") + name + QStringLiteral(" (")
               + quoted.join(QStringLiteral(", ")) + QStringLiteral(") AS ") + toQString(Derived::viewQuery);
    } else {
        QStringList parts;
        for (const ColumnInfo& info : columns()) {
            QString part = quoteIdentifier(info.name) + QLatin1Char(' ')
                           + (info.kind == ColumnKind::text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"));
            if (!info.nullable) {
                part += QStringLiteral(" NOT NULL");
            }
            if (info.kind == ColumnKind::boolean) {
                part += QStringLiteral(" CHECK (") + quoteIdentifier(info.name) + QStringLiteral(" IN (0, 1))");
            }
            if (!info.constraint.isEmpty()) {
                part += QLatin1Char(' ') + info.constraint;
            }
            if (!info.sqlDefault.isEmpty()) {
                part += QStringLiteral(" DEFAULT ") + info.sqlDefault;
            }
            parts.append(part);
        }
        const QStringList key = primaryKey();
        if (!key.isEmpty()) {
            QStringList quoted;
            for (const QString& column : key) {
                quoted.append(quoteIdentifier(column));
            }
            parts.append(QStringLiteral("PRIMARY KEY (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        parts.append(tableConstraints());
        return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + name + QStringLiteral(" (")
               + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
}

}  // namespace sorvantik
