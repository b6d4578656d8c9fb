/*
 * Builds, checks, queries and stores the teaching window of a school year with its half-year
 * boundary. Defaults come from a label or a start year, and both ways meet in defaultForYears,
 * where the country decides the start month. The semester methods split the window at
 * firstHalfEnd, which itself belongs to the first half. toWire and fromWire carry the three dates
 * as JSON.
 */
#include "packages/core/school_year/school_year_config.h"

#include "packages/core/app_error.h"
#include "packages/core/school_year/school_year_label.h"

#include <QHashFunctions>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

SchoolYearConfig defaultForYears(int startYear, int endYear, const QString& country)
{
    // For 2024, 2025 and "AT" the month is 9: the span runs from 1 September 2024 to 31 August
    // 2025, and the first half ends on 31 January 2025.
    const int startMonth = SchoolYearConfig::startMonthFor(country);
    // Day 0 of the start month is the last day of the month before.
    return SchoolYearConfig{DaySpan(CalendarDay::of(startYear, startMonth, 1), CalendarDay::of(endYear, startMonth, 0)),
                            CalendarDay::of(endYear, 1, 31)};
}

bool inLabelYear(CalendarDay day, int year)
{
    // The upper bound is excluded: for 2024 the days from 1 February 2024 to 31 January 2025
    // count.
    return day >= CalendarDay::of(year, 2, 1) && day < CalendarDay::of(year + 1, 2, 1);
}

}  // namespace

SchoolYearConfig SchoolYearConfig::defaultFor(const QString& label, const QString& country)
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        throw ArgumentError(QStringLiteral("Kein Schuljahr-Label (NN/NN)"), QStringLiteral("label"));
    }
    return defaultForYears(parsed->startYear, parsed->endYear, country);
}

SchoolYearConfig SchoolYearConfig::defaultForStartYear(int startYear, const QString& country)
{
    return defaultForYears(startYear, startYear + 1, country);
}

int SchoolYearConfig::startMonthFor(const QString& country)
{
    // The comparison is exact, so "at" in lower case gets month 8.
    return country == u"AT" ? 9 : 8;
}

bool SchoolYearConfig::boundaryShifts(const QString& oldCountry, const QString& newCountry)
{
    return startMonthFor(oldCountry) != startMonthFor(newCountry);
}

bool SchoolYearConfig::fitsLabel(const QString& label) const
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    // parsed is tested first because the later parts dereference it. A span of a single day does
    // not fit, as its start is not before its end.
    return parsed && inLabelYear(span.start(), parsed->startYear) && inLabelYear(span.end(), parsed->endYear)
           && span.start() < span.end();
}

int SchoolYearConfig::semesterOf(CalendarDay day) const
{
    // With the boundary on 31 January, that day is still 1 and 1 February is 2.
    return day > firstHalfEnd ? 2 : 1;
}

CalendarDay SchoolYearConfig::semesterEnd(CalendarDay day) const
{
    return semesterOf(day) == 1 ? firstHalfEnd : span.end();
}

DaySpan SchoolYearConfig::semesterWindow(int semester) const
{
    switch (semester) {
    case 1:
        return DaySpan(span.start(), firstHalfEnd);
    case 2:
        // Starts on the day after the boundary, so no day falls into both halves.
        return DaySpan(firstHalfEnd.next(), span.end());
    default:
        return span;
    }
}

QString SchoolYearConfig::toWire() const
{
    // The ordered type keeps the members as inserted; plain nlohmann::json would sort them and
    // write "end" first.
    nlohmann::ordered_json json;
    json["start"] = span.start().toIso().toStdString();
    json["end"] = span.end().toIso().toStdString();
    json["hj1End"] = firstHalfEnd.toIso().toStdString();
    return QString::fromStdString(json.dump());
}

SchoolYearConfig SchoolYearConfig::fromWire(const QString& text)
{
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::json::exception&) {  // also a number too large for a real
        throw FormatException(QStringLiteral("SchoolYearConfig: kein JSON"), text);
    }
    // Only call this after the check below: get throws the library's own exception when the member
    // is no string.
    const auto member = [&](const char* name) { return QString::fromStdString(json[name].get<std::string>()); };
    // Each contains runs before the matching json[...], which would otherwise insert a missing
    // member as null; is_object keeps arrays and plain values away from access by name.
    if (!json.is_object() || !json.contains("start") || !json.contains("end") || !json.contains("hj1End")
        || !json["start"].is_string() || !json["end"].is_string() || !json["hj1End"].is_string()) {
        throw FormatException(QStringLiteral("SchoolYearConfig: unlesbares Inneres"), text);
    }
    const CalendarDay start = CalendarDay::parse(member("start"));
    const CalendarDay end = CalendarDay::parse(member("end"));
    const CalendarDay firstHalfEnd = CalendarDay::parse(member("hj1End"));
    // firstHalfEnd is not compared with the span here; a mismatch shows only in semesterWindow.
    return SchoolYearConfig{DaySpan(start, end), firstHalfEnd};
}

size_t qHash(const SchoolYearConfig& config, size_t seed) noexcept
{
    // Covers the three dates that make up a config, so equal configs get equal hashes for the same
    // seed.
    return qHashMulti(seed, config.span.start().epochDays(), config.span.end().epochDays(),
                      config.firstHalfEnd.epochDays());
}

}  // namespace sorvantik
