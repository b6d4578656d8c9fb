#pragma once

#include "packages/schema/sql_type.h"

#include <QString>

#include <cstddef>
#include <string_view>

namespace sorvantik {

// Filled in by the layer when an insert leaves the column out: a new UUID v4 text, the current instant,
// or the first or last calendar day the database stores (AppConstants).
enum class ClientDefault { none, uuidV4, currentInstant, minDbDate, maxDbDate };

template<typename>
struct MemberPointer;
template<typename C, typename T>
struct MemberPointer<T C::*>
{
    using Class = C;
    using Type = T;
};

// One column of a table declaration: the row field it maps (a member pointer), its SQL name, the
// field's name for texts and reports, and what the DDL adds. Kind and nullability follow from the
// field's type (SqlType).
template<auto Member>
struct Column
{
    using Row = typename MemberPointer<decltype(Member)>::Class;
    using Field = typename MemberPointer<decltype(Member)>::Type;
    using Sql = SqlType<Field>;
    static constexpr auto member = Member;

    std::string_view name;
    std::string_view field;
    // A column constraint such as "REFERENCES school_classes (id) ON DELETE CASCADE".
    std::string_view constraint = {};
    // An SQL default expression such as "0" or "'pending'".
    std::string_view sqlDefault = {};
    ClientDefault clientDefault = ClientDefault::none;
    // The least length of a text the layer accepts; 0 for none. Checked by validateIntegrity only.
    std::size_t minLength = 0;

    constexpr Column withConstraint(std::string_view text) const
    {
        Column copy = *this;
        copy.constraint = text;
        return copy;
    }
    constexpr Column withDefault(std::string_view sql) const
    {
        Column copy = *this;
        copy.sqlDefault = sql;
        return copy;
    }
    constexpr Column withClientDefault(ClientDefault value) const
    {
        Column copy = *this;
        copy.clientDefault = value;
        return copy;
    }
    constexpr Column withMinLength(std::size_t length) const
    {
        Column copy = *this;
        copy.minLength = length;
        return copy;
    }
};

template<auto Member>
constexpr Column<Member> column(std::string_view name, std::string_view field)
{
    return Column<Member>{name, field};
}

// A column as the running program sees it ($columns, columnsByName).
struct ColumnInfo
{
    QString name;
    QString field;
    ColumnKind kind = ColumnKind::text;
    bool nullable = false;
    bool primaryKey = false;
    // An insert must give it: not nullable, no default of either kind, not an integer key (the rowid).
    bool requiredOnInsert = false;
    // Converted columns are left to SQLite's own NOT NULL check.
    bool hasConverter = false;
    QString constraint;
    QString sqlDefault;
    ClientDefault clientDefault = ClientDefault::none;
    int minLength = 0;
};

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace sorvantik
