/*
 * Reads single members out of WebUntis JSON for the mappers. The lookups go through one helper
 * that treats absent and null alike. On top of it, integer, text and list are strict and throw for
 * a wrong kind, while the id and name readers are lenient and give none or an empty text. A caller
 * thus decides by its choice of reader whether odd data stops the import.
 */
#include "packages/webuntis/mapping/untis_json.h"

#include "packages/core/app_error.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// The pointer leads into the caller's JSON and is valid only while that object lives unchanged.
// Anything that is not an object has no members.
const Json* member(const Json& object, const char* name)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

[[noreturn]] void wrongKind(const char* context, const char* name, const char* kind)
{
    throw FormatException(QString::fromUtf8(context) + QStringLiteral(": \"") + QString::fromUtf8(name)
                          + QStringLiteral("\" ist ") + QString::fromUtf8(kind));
}

QString numberText(const Json& value)
{
    // Unsigned values are read as such, so an id above the signed range keeps its digits instead
    // of turning negative.
    return value.is_number_unsigned() ? QString::number(value.get<quint64>()) : QString::number(value.get<qint64>());
}

}  // namespace

std::optional<qint64> UntisJson::integer(const Json& object, const char* name, const char* context)
{
    const Json* value = member(object, name);
    if (!value) {
        return std::nullopt;
    }
    // The library keeps large non-negative numbers as unsigned; one above the qint64 maximum would
    // wrap in the conversion below, so it counts as a wrong kind.
    if (!value->is_number_integer()
        || (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))) {
        wrongKind(context, name, "keine Ganzzahl");
    }
    return value->get<qint64>();
}

std::optional<QString> UntisJson::text(const Json& object, const char* name, const char* context)
{
    const Json* value = member(object, name);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongKind(context, name, "kein Text");
    }
    return QString::fromStdString(value->get<std::string>());
}

const Json* UntisJson::list(const Json& object, const char* name, const char* context)
{
    const Json* value = member(object, name);
    if (value && !value->is_array()) {
        wrongKind(context, name, "keine Liste");
    }
    return value;
}

std::optional<QString> UntisJson::idText(const Json& object, const char* name)
{
    const Json* value = member(object, name);
    if (value && value->is_number_integer()) {
        return numberText(*value);
    }
    if (value && value->is_string()) {
        return QString::fromStdString(value->get<std::string>());
    }
    return std::nullopt;
}

std::optional<qint64> UntisJson::idNumber(const Json& object, const char* name)
{
    // Going through the text lets 12 and "12" give the same number. "12a" or a value beyond qint64
    // fails the conversion and gives none.
    const std::optional<QString> text = idText(object, name);
    bool ok = false;
    const qint64 number = text ? text->toLongLong(&ok) : 0;
    return ok ? std::optional(number) : std::nullopt;
}

QString UntisJson::nameText(const Json& object)
{
    const Json* value = member(object, "name");
    if (value && value->is_string()) {
        return QString::fromStdString(value->get<std::string>());
    }
    if (value && value->is_number_integer()) {
        return numberText(*value);
    }
    return {};
}

std::optional<ClockTime> UntisJson::clockTime(std::optional<qint64> hhmm, bool midnightIsValue)
{
    // The range is checked before narrowing to int, so a huge number cannot wrap into a plausible
    // time. Minutes such as in 1275 are left to tryFromHhmm.
    if (!hhmm || *hhmm < 0 || *hhmm > 2359) {
        return std::nullopt;
    }
    return ClockTime::tryFromHhmm(static_cast<int>(*hhmm), midnightIsValue);
}

}  // namespace sorvantik
