#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace sorvantik {

// Reading a stored enumeration from its wire value; each enumeration specialises what it offers:
// tryFromWire<GradeScope>(text) gives none for an unknown text, fromWire<HolidaySource>(text)
// throws a FormatException.
template<typename E>
std::optional<E> tryFromWire(const QString& text);
template<typename E>
E fromWire(const QString& text);

// One value of a stored enumeration: its wire value (what the database stores and
// synchronisation sends) and its name in log texts.
template<typename E>
struct WireEntry
{
    E value;
    const char16_t* wire;
    const char16_t* name;
};

template<typename E, std::size_t N>
std::optional<E> enumFromWire(const std::array<WireEntry<E>, N>& table, const QString& text)
{
    for (const auto& entry : table) {
        if (text == QStringView(entry.wire)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

template<typename E, std::size_t N>
const WireEntry<E>& enumEntry(const std::array<WireEntry<E>, N>& table, E value)
{
    return table[static_cast<std::size_t>(value)];
}

// "<Enumeration>.<value>", the text form in logs.
template<typename E, std::size_t N>
QString enumText(const std::array<WireEntry<E>, N>& table, const char16_t* enumeration, E value)
{
    return QString::fromUtf16(enumeration) + u'.' + QString::fromUtf16(enumEntry(table, value).name);
}

}  // namespace sorvantik
