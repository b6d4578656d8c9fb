/*
 * Builds, from a table's column list, the type that carries values into inserts and updates. Each
 * column gets a slot that is present or absent, and absent is not the same as null: a present null
 * is written, an absent value is left out. The required columns are worked out at compile time
 * from nullability, defaults and the primary key, and insert demands exactly those. Before
 * writing, validateIntegrity reports what does not fit, and toColumns yields the present values in
 * SQL form.
 */
#pragma once

#include "packages/schema/table_definition.h"
#include "packages/schema/value.h"

#include <QStringList>

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace sorvantik {

namespace detail {

template<typename Tuple>
struct CompanionSlots;
// Turns the tuple of columns into a tuple of slots in the same order, so one index serves for
// both.
template<typename... Columns>
struct CompanionSlots<std::tuple<Columns...>>
{
    using type = std::tuple<Value<typename Columns::Field>...>;
};

// Walks the tuple until the column type matches. The type depends on the member pointer alone;
// constraints and defaults are values inside it, so a column changed by withDefault is still
// found.
template<typename Wanted, typename Tuple, std::size_t I = 0>
constexpr std::size_t indexOfColumn()
{
    // Stops the recursion past the last column with a readable message instead of an error from
    // inside std::tuple.
    static_assert(I < std::tuple_size_v<Tuple>, "the member is no column of this table");
    if constexpr (std::is_same_v<Wanted, std::tuple_element_t<I, Tuple>>) {
        return I;
    } else {
        return indexOfColumn<Wanted, Tuple, I + 1>();
    }
}

// Whether an insert must give the column: not nullable, no default of either kind, not the rowid.
template<typename Table, std::size_t I>
constexpr bool requiredOnInsertAt()
{
    constexpr auto column = std::get<I>(Table::columnList);
    using C = std::remove_cvref_t<decltype(column)>;
    if (C::Sql::nullable || !column.sqlDefault.empty() || column.clientDefault != ClientDefault::none) {
        return false;
    }
    // A table may declare no primary key columns; the key test is then skipped and the column
    // stays required.
    if constexpr (requires { Table::primaryKeyColumns; }) {
        // In SQLite a single integer key stands for the rowid and is assigned on insert, so it may
        // be left out. A text key such as that of the settings table must be given.
        return !(Table::primaryKeyColumns.size() == 1 && Table::primaryKeyColumns[0] == column.name
                 && C::Sql::kind == ColumnKind::integer);
    }
    return true;
}

// The positions of the columns an insert must give, in column order.
template<typename Table, std::size_t... I>
constexpr auto requiredOnInsertColumns(std::index_sequence<I...>)
{
    constexpr std::array<bool, sizeof...(I)> required{requiredOnInsertAt<Table, I>()...};
    // The array is exactly as long as the number of flags that are true. For the assessments, with
    // defaults on the first and last of eight columns, it holds the positions 1 to 6.
    std::array<std::size_t, (std::size_t(required[I]) + ... + 0)> positions{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < required.size(); ++i) {
        if (required[i]) {
            positions[next++] = i;
        }
    }
    return positions;
}

}  // namespace detail

// The insertable of a table with one present-or-absent slot per column, plus rowid. Inserts fill the
// client defaults of absent columns; updates write the present values only.
template<typename Table>
class Companion
{
    using ColumnTuple = std::remove_cvref_t<decltype(Table::columnList)>;
    using Slots = typename detail::CompanionSlots<ColumnTuple>::type;

    template<auto Member>
    static constexpr std::size_t indexOf()
    {
        return detail::indexOfColumn<Column<Member>, ColumnTuple>();
    }

public:
    using Row = typename Table::Row;
    template<auto Member>
    using FieldOf = typename Column<Member>::Field;

    // Every value absent.
    Companion() = default;

    // The columns an insert must give, as plain values in column order; every other slot absent,
    // to be set as needed: StudentsCompanion::insert(classId, firstName, lastName).
    template<typename... Values>
    static Companion insert(Values&&... values)
    {
        // Counts the arguments at compile time, so a new column without a default breaks each call
        // that does not yet give it.
        static_assert(sizeof...(Values) == requiredOnInsert.size(),
                      "insert takes exactly the columns an insert must give, in column order");
        Companion companion;
        // Holds references only. Temporaries are moved into their slots and named variables are
        // copied; each argument is read once, so none is used after a move.
        auto given = std::forward_as_tuple(std::forward<Values>(values)...);
        [&]<std::size_t... K>(std::index_sequence<K...>)
        {
            ((std::get<requiredOnInsert[K]>(companion.m_slots) =
                  FieldAt<requiredOnInsert[K]>(std::get<K>(std::move(given)))),
             ...);
        }
        (std::index_sequence_for<Values...>());
        return companion;
    }

    // Every column present with the row's value.
    static Companion fromRow(const Row& row)
    {
        Companion companion;
        Table::forEachColumn([&](const auto& column, std::size_t) {
            using C = std::remove_cvref_t<decltype(column)>;
            // A null in a nullable field becomes a present null. An update made from a whole row
            // therefore overwrites every column; the rowid stays absent.
            companion.template set<C::member>(row.*C::member);
        });
        return companion;
    }

    // Takes a slot as it is, so it can also make a column absent again; the overload below wraps a
    // plain value as present.
    template<auto Member>
    Companion& set(Value<FieldOf<Member>> value)
    {
        std::get<indexOf<Member>()>(m_slots) = std::move(value);
        return *this;
    }
    template<auto Member>
    Companion& set(FieldOf<Member> value)
    {
        return set<Member>(Value<FieldOf<Member>>(std::move(value)));
    }
    template<auto Member>
    const Value<FieldOf<Member>>& get() const
    {
        return std::get<indexOf<Member>()>(m_slots);
    }

    // The rowid is no column of the list, so toColumns leaves it out; whoever writes the row has
    // to ask for it through rowid().
    Companion& setRowid(Value<qint64> rowid)
    {
        m_rowid = std::move(rowid);
        return *this;
    }
    const Value<qint64>& rowid() const { return m_rowid; }

    // The present values only, in column order, converters applied.
    ColumnValues toColumns() const
    {
        ColumnValues values;
        Table::forEachColumn([&](const auto& column, std::size_t) {
            using C = std::remove_cvref_t<decltype(column)>;
            const auto& slot = std::get<indexOf<C::member>()>(m_slots);
            // Skips absent slots only. A present null passes and yields an SQL null.
            if (slot.present()) {
                values.append({toQString(column.name), C::Sql::toSql(slot.value())});
            }
        });
        return values;
    }

    // "NameCompanion(field: Value(v), other: Value.absent(), ..., rowid: Value.absent())"
    QString toText() const
    {
        QStringList parts;
        Table::forEachColumn([&](const auto& column, std::size_t) {
            using C = std::remove_cvref_t<decltype(column)>;
            parts.append(toQString(column.field) + QStringLiteral(": ")
                         + slotText<C>(std::get<indexOf<C::member>()>(m_slots)));
        });
        parts.append(QStringLiteral("rowid: ")
                     + (m_rowid.present() ? QStringLiteral("Value(%1)").arg(m_rowid.value())
                                          : QStringLiteral("Value.absent()")));
        return toQString(Table::companionName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // Each present value against its column (NULL only where allowed) and, for an insert, each column
    // an insert must give against absence. Converted columns are left to SQLite.
    QList<IntegrityProblem> validateIntegrity(bool isInserting) const
    {
        QList<IntegrityProblem> problems;
        const QList<ColumnInfo> infos = Table::columns();
        // The index links both lists, so Table::columns() must keep the order of columnList.
        Table::forEachColumn([&](const auto& column, std::size_t index) {
            using C = std::remove_cvref_t<decltype(column)>;
            const ColumnInfo& info = infos.at(qsizetype(index));
            if (info.hasConverter) {
                return;
            }
            const auto& slot = std::get<indexOf<C::member>()>(m_slots);
            // At most one problem is reported per column, null before length. The test runs on the
            // SQL form, so it sees what would be stored.
            if (slot.present() && !info.nullable && isNull(C::Sql::toSql(slot.value()))) {
                problems.append({info.field, IntegrityProblem::Kind::nullNotAllowed});
            } else if (slot.present() && info.minLength > 0 && tooShort(C::Sql::toSql(slot.value()), info.minLength)) {
                problems.append({info.field, IntegrityProblem::Kind::tooShort, info.minLength});
            } else if (!slot.present() && isInserting && info.requiredOnInsert) {
                // Absence matters for inserts alone: an update that leaves out a required column
                // simply keeps the stored value.
                problems.append({info.field, IntegrityProblem::Kind::missing});
            }
        });
        return problems;
    }

    friend bool operator==(const Companion&, const Companion&) = default;

private:
    template<std::size_t I>
    using FieldAt = typename std::tuple_element_t<I, ColumnTuple>::Field;
    static constexpr auto requiredOnInsert =
        detail::requiredOnInsertColumns<Table>(std::make_index_sequence<Table::columnCount()>());

    // Counts UTF-16 units, as QString does. Anything that is no text is never too short, so a null
    // in a nullable column passes.
    static bool tooShort(const SqlValue& value, int minLength)
    {
        const auto* text = std::get_if<QString>(&value);
        return text && text->size() < minLength;
    }

    template<typename C, typename Slot>
    static QString slotText(const Slot& slot)
    {
        return slot.present() ? QStringLiteral("Value(") + C::Sql::text(slot.value()) + QLatin1Char(')')
                              : QStringLiteral("Value.absent()");
    }

    // Slots start absent, which is why insert sets the required ones and leaves the rest alone.
    Slots m_slots;
    Value<qint64> m_rowid;
};

}  // namespace sorvantik
