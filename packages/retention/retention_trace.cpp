/*
 * Turns a trace into JSON text and back. Only the "at" day is required: other fields that are
 * missing or of the wrong type fall back without an error. A key renamed in just one direction
 * would therefore go unnoticed and read as 0 or as no year.
 */
#include "packages/retention/retention_trace.h"

#include "packages/retention/retention_json.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace sorvantik {

namespace {

// Gives 0 for a missing key, for a value that is no integer, such as 1.5 or "3", and for an
// integer outside the range of int.
int countOf(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return 0;
    }
    // The parser stores non-negative integers as unsigned, so they are compared as such before
    // narrowing: 3000000000 gives 0 instead of a wrapped number.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= std::uint64_t(std::numeric_limits<int>::max()) ? int(value) : 0;
    }
    // Negative integers arrive here, and those that fit an int are kept as they are.
    const auto value = found->get<std::int64_t>();
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? int(value) : 0;
}

}  // namespace

std::optional<RetentionTrace> RetentionTrace::fromJson(const std::optional<QString>& text)
{
    const std::optional<nlohmann::ordered_json> object = retentionJsonObject(text);
    if (!object) {
        return std::nullopt;
    }
    const std::optional<CalendarDay> at = retentionJsonDay(*object, "at");
    if (!at) {
        return std::nullopt;
    }
    RetentionTrace trace;
    trace.at = *at;
    if (const auto oldest = object->find("oldest_year"); oldest != object->end() && oldest->is_string()) {
        trace.oldestYear = QString::fromStdString(oldest->get<std::string>());
    }
    trace.classes = countOf(*object, "classes");
    trace.students = countOf(*object, "students");
    trace.grades = countOf(*object, "grades");
    trace.holidays = countOf(*object, "holidays");
    trace.schoolYears = countOf(*object, "school_years");
    trace.untisLessons = countOf(*object, "untis_lessons");
    return trace;
}

QString RetentionTrace::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["at"] = at.toIso().toStdString();
    object["oldest_year"] = oldestYear.toStdString();
    object["classes"] = classes;
    object["students"] = students;
    object["grades"] = grades;
    object["holidays"] = holidays;
    object["school_years"] = schoolYears;
    object["untis_lessons"] = untisLessons;
    return QString::fromStdString(object.dump());
}

}  // namespace sorvantik
