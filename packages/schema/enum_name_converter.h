#pragma once

#include "packages/core/app_error.h"
#include "packages/schema/sql_value.h"

#include <array>
#include <string_view>

namespace sorvantik {

// The stored names of an enumeration, in declaration order; specialise it next to the enumeration:
//     template<> struct EnumNames<OutboxStatus> {
//         static constexpr std::array<std::string_view, 3> names{"pending", "failed", "quarantined"};
//     };
template<typename E>
struct EnumNames;

template<typename E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    EnumNames<E>::names;
};

// Enumerations stored as TEXT by their name; a text that names no value makes the row unreadable.
template<NamedEnum E>
struct EnumNameConverter
{
    static SqlValue toSql(E value)
    {
        const auto name = EnumNames<E>::names.at(std::size_t(value));
        return QString::fromUtf8(name.data(), qsizetype(name.size()));
    }
    static E fromSql(const SqlValue& value)
    {
        if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            const std::string_view wanted(utf8.constData(), std::size_t(utf8.size()));
            for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i) {
                if (EnumNames<E>::names[i] == wanted) {
                    return E(i);
                }
            }
        }
        throw StateError(QStringLiteral("Unbekannter gespeicherter Wert: ") + sqlValueText(value));
    }
};

}  // namespace sorvantik
