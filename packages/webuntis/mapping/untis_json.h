#pragma once

#include "packages/core/time/clock_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

// Reading the members of WebUntis answers: a missing (or null) member is none, a member of the
// wrong kind throws FormatException "<context>: "<name>" ist …".
class UntisJson
{
public:
    static std::optional<qint64> integer(const nlohmann::ordered_json& object, const char* name, const char* context);
    static std::optional<QString> text(const nlohmann::ordered_json& object, const char* name, const char* context);
    // None when missing; the list itself otherwise.
    static const nlohmann::ordered_json* list(const nlohmann::ordered_json& object, const char* name,
                                              const char* context);
    // An element's "id" or "orgid" as text: a number in decimal, a text as it is, else none.
    static std::optional<QString> idText(const nlohmann::ordered_json& object, const char* name);
    // An element's "id" as an integer (a text of digits counts), else none.
    static std::optional<qint64> idNumber(const nlohmann::ordered_json& object, const char* name);
    // A name as text: a text as it is, a number in decimal, else empty.
    static QString nameText(const nlohmann::ordered_json& object);
    // HHMM: negative, an hour above 23 or a minute above 59 is none; 0 is midnight only when
    // midnightIsValue.
    static std::optional<ClockTime> clockTime(std::optional<qint64> hhmm, bool midnightIsValue);
};

}  // namespace sorvantik
