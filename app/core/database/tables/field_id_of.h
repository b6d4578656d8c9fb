#pragma once

#include "packages/schema/column.h"
#include "packages/crypto/field_id.h"

#include <string_view>
#include <tuple>
#include <type_traits>

namespace sorvantik {

// The SQL name of the column a table declares for a row field; empty when it declares none.
template<typename Table, auto Member>
constexpr std::string_view columnNameOf()
{
    return std::apply(
        [](const auto&... columns) {
            std::string_view name;
            ((std::is_same_v<std::remove_cvref_t<decltype(columns)>, Column<Member>> ? (name = columns.name, 0) : 0),
             ...);
            return name;
        },
        Table::columnList);
}

// The field part of an encrypted column's associated data, "<table>.<column>", from the one table
// declaration: a cipher text is bound to it, so a name typed out by hand would make the data
// unreadable and only a round trip would notice.
template<typename Table, auto Member>
FieldId fieldIdOf()
{
    static_assert(std::is_same_v<typename MemberPointer<decltype(Member)>::Class, typename Table::Row>,
                  "the field belongs to another table's row");
    constexpr std::string_view column = columnNameOf<Table, Member>();
    static_assert(!column.empty(), "the table declares no column for this field");
    return FieldId(toQString(Table::sqlName), toQString(column));
}

}  // namespace sorvantik
