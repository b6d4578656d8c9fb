#pragma once

#include <QString>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace sorvantik {

// The three-state change of one optional field in an update command.
struct KeepField
{
    friend bool operator==(const KeepField&, const KeepField&) = default;
};

template<typename T>
struct SetField
{
    T value;
    friend bool operator==(const SetField&, const SetField&) = default;
};
// Spelled out for compilers without deduction for aggregates.
template<typename T>
SetField(T) -> SetField<T>;

struct ClearField
{
    friend bool operator==(const ClearField&, const ClearField&) = default;
};

template<typename T>
class FieldPatch
{
public:
    FieldPatch() = default;  // keep: the usual default of patch arguments
    FieldPatch(KeepField keep)
        : m_case(keep)
    {
    }
    FieldPatch(SetField<T> set)
        : m_case(std::move(set))
    {
    }
    FieldPatch(ClearField clear)
        : m_case(clear)
    {
    }

    static FieldPatch keep() { return KeepField{}; }
    static FieldPatch set(T value) { return SetField<T>{std::move(value)}; }
    static FieldPatch clear() { return ClearField{}; }

    bool isKeep() const noexcept { return std::holds_alternative<KeepField>(m_case); }
    bool isSet() const noexcept { return std::holds_alternative<SetField<T>>(m_case); }
    bool isClear() const noexcept { return std::holds_alternative<ClearField>(m_case); }
    // Only for a SetField.
    const T& value() const { return std::get<SetField<T>>(m_case).value; }

    // Keep when the patch would change nothing against the stored value: a set to the stored
    // value, or a clear while nothing is stored. Commands use it to skip empty writes.
    FieldPatch normalized(const std::optional<T>& stored) const
    {
        if ((isSet() && stored && *stored == value()) || (isClear() && !stored)) {
            return keep();
        }
        return *this;
    }

    // "FieldPatch.keep()", "FieldPatch.set(<value>)", "FieldPatch.clear()"
    QString toString() const
    {
        if (isKeep()) {
            return QStringLiteral("FieldPatch.keep()");
        }
        if (isClear()) {
            return QStringLiteral("FieldPatch.clear()");
        }
        return QStringLiteral("FieldPatch.set(") + valueText(value()) + u')';
    }

    friend bool operator==(const FieldPatch&, const FieldPatch&) = default;

private:
    static QString valueText(const T& v)
    {
        if constexpr (std::is_convertible_v<T, QString>) {
            return v;
        } else if constexpr (std::is_same_v<T, bool>) {
            return v ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_arithmetic_v<T>) {
            return QString::number(v);
        } else {
            return v.toString();
        }
    }

    std::variant<KeepField, SetField<T>, ClearField> m_case;
};

}  // namespace sorvantik
