/*
 * Maps the C++ type of a row field to its form in the database. On writing, toSql turns the field
 * into an SqlValue; on reading, fromSql turns it back or throws StateError when the value does not
 * fit. The specialisation for std::optional adds NULL and passes the rest to the one for the inner
 * type. SqlType has no general definition, so a field type without a specialisation fails to
 * compile.
 */
#pragma once

#include "packages/schema/calendar_date_converter.h"
#include "packages/schema/enum_name_converter.h"
#include "packages/schema/instant_converter.h"
#include "packages/schema/sql_value.h"

#include <QString>

#include <optional>
#include <utility>

namespace sorvantik {

// How a column is stored.
enum class ColumnKind { text, integer, boolean, dateTime };

// How a row field of type T is stored: its column kind, whether a converter stands between the
// field and the stored value, and the conversions. Nullable columns are std::optional fields.
template<typename T>
struct SqlType;

template<>
struct SqlType<QString>
{
    static constexpr ColumnKind kind = ColumnKind::text;
    static constexpr bool nullable = false;
    static constexpr bool converted = false;
    static SqlValue toSql(const QString& value) { return value; }
    static QString fromSql(const SqlValue& value);
    // A value read for this row alone gives its text up instead of sharing it.
    static QString fromSql(SqlValue&& value)
    {
        // Only a value that already holds text can be moved from; the move leaves the caller's
        // SqlValue with an unspecified text.
        if (auto* text = std::get_if<QString>(&value)) {
            return std::move(*text);
        }
        // Selects the const overload, which turns an integer into text and throws on NULL.
        return fromSql(std::as_const(value));
    }
    static QString text(const QString& value) { return value; }
};

template<>
struct SqlType<qint64>
{
    static constexpr ColumnKind kind = ColumnKind::integer;
    static constexpr bool nullable = false;
    static constexpr bool converted = false;
    static SqlValue toSql(qint64 value) { return value; }
    // Also accepts text that is a whole number: "42" gives 42, while "4.5" throws.
    static qint64 fromSql(const SqlValue& value);
    static QString text(qint64 value) { return QString::number(value); }
};

template<>
struct SqlType<bool>
{
    static constexpr ColumnKind kind = ColumnKind::boolean;
    static constexpr bool nullable = false;
    static constexpr bool converted = false;
    static SqlValue toSql(bool value) { return qint64(value ? 1 : 0); }
    // Every number other than 0 counts as true, so 7 reads as true; the text "true" throws,
    // because it is not a number.
    static bool fromSql(const SqlValue& value) { return SqlType<qint64>::fromSql(value) != 0; }
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
};

template<>
struct SqlType<Instant>
{
    // Stored as an integer of Unix seconds; the separate kind sets it apart from plain integer
    // columns.
    static constexpr ColumnKind kind = ColumnKind::dateTime;
    static constexpr bool nullable = false;
    static constexpr bool converted = true;
    static SqlValue toSql(const Instant& value) { return InstantConverter::toSql(value); }
    static Instant fromSql(const SqlValue& value) { return InstantConverter::fromSql(value); }
    static QString text(const Instant& value) { return value.toIso(); }
};

template<>
struct SqlType<CalendarDay>
{
    static constexpr ColumnKind kind = ColumnKind::text;
    static constexpr bool nullable = false;
    static constexpr bool converted = true;
    static SqlValue toSql(const CalendarDay& value) { return CalendarDateConverter::toSql(value); }
    static CalendarDay fromSql(const SqlValue& value) { return CalendarDateConverter::fromSql(value); }
    static QString text(const CalendarDay& value) { return value.toIso(); }
};

// Takes enumerations that have an EnumNames specialisation, which has to be visible where the type
// is used. The value serves as the index into names, so enumerators have to count up from 0
// without gaps; an index past the end makes names.at throw std::out_of_range.
template<NamedEnum E>
struct SqlType<E>
{
    static constexpr ColumnKind kind = ColumnKind::text;
    static constexpr bool nullable = false;
    static constexpr bool converted = true;
    static SqlValue toSql(E value) { return EnumNameConverter<E>::toSql(value); }
    static E fromSql(const SqlValue& value) { return EnumNameConverter<E>::fromSql(value); }
    // std::get cannot fail here, because EnumNameConverter::toSql always returns a QString.
    static QString text(E value) { return std::get<QString>(toSql(value)); }
};

// NULL stays NULL; anything else goes through the type's own storage.
template<typename T>
struct SqlType<std::optional<T>>
{
    static constexpr ColumnKind kind = SqlType<T>::kind;
    static constexpr bool nullable = true;
    static constexpr bool converted = SqlType<T>::converted;
    static SqlValue toSql(const std::optional<T>& value)
    {
        return value ? SqlType<T>::toSql(*value) : SqlValue(nullptr);
    }
    static std::optional<T> fromSql(const SqlValue& value)
    {
        if (isNull(value)) {
            return std::nullopt;
        }
        // Only NULL becomes an empty optional; a value that cannot be converted still throws.
        return SqlType<T>::fromSql(value);
    }
    static std::optional<T> fromSql(SqlValue&& value)
    {
        if (isNull(value)) {
            return std::nullopt;
        }
        // Passes the value on as an rvalue so that text is moved, not shared. Inner types without
        // an rvalue overload bind it to their const reference instead.
        return SqlType<T>::fromSql(std::move(value));
    }
    static QString text(const std::optional<T>& value)
    {
        // An empty optional and a stored text "null" give the same result, so this text cannot be
        // turned back into the value.
        return value ? SqlType<T>::text(*value) : QStringLiteral("null");
    }
};

}  // namespace sorvantik
