#pragma once

#include "packages/core/time/calendar_day.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace sorvantik::server {

// One login of a school: a teacher (personType 2), a student (5), or an account without a
// person (personType 16, personId -1).
struct UntisAccount
{
    QString user;
    QString password;
    int personType = 2;
    qint64 personId = -1;
    bool mayReadTimetable = true;
};

// What a timetable request asked to be sent besides the ids.
struct UntisTimetableOptions
{
    bool klasseNames = false;
    bool subjectNames = false;
    bool roomNames = false;
    bool teacherNames = false;
    bool lsText = false;
    bool info = false;
    bool substText = false;
};

// A school of the stand-in, read from a fixture: school years, time grid, master data, logins,
// and each teacher's weekly pattern with its dated exceptions. Answers are built as real school
// servers give them: no "stat" (a change shows through "code" and an element's "orgid"), elements
// with ids only unless names are asked for.
class UntisSchool
{
public:
    // Throws std::invalid_argument naming what is wrong.
    static UntisSchool fromJson(const nlohmann::ordered_json& school);

    const QString& name() const noexcept { return m_name; }
    const QString& server() const noexcept { return m_server; }
    const std::vector<UntisAccount>& accounts() const noexcept { return m_accounts; }
    std::vector<UntisAccount>& accounts() noexcept { return m_accounts; }

    // Classes of a school year: the given one, else the one holding `today` (else all).
    nlohmann::ordered_json klassen(std::optional<qint64> schoolyearId, CalendarDay today) const;
    nlohmann::ordered_json subjects() const { return m_subjects; }
    nlohmann::ordered_json rooms() const { return m_rooms; }
    nlohmann::ordered_json timegridUnits() const { return m_timegrid; }
    nlohmann::ordered_json schoolyears() const { return m_schoolyears; }

    // The teacher's periods from first to last. Throws RpcError -8507 for a range across school
    // years or touching a day between two of them, -7004 for a range outside all of them.
    nlohmann::ordered_json timetable(qint64 teacherId, CalendarDay first, CalendarDay last,
                                     const UntisTimetableOptions& options) const;

private:
    struct Year
    {
        qint64 id;
        CalendarDay start;
        CalendarDay end;
    };
    void checkRange(CalendarDay first, CalendarDay last) const;
    nlohmann::ordered_json period(const nlohmann::ordered_json& spec, CalendarDay day,
                                  const UntisTimetableOptions& options) const;
    nlohmann::ordered_json elements(const nlohmann::ordered_json& specs, const nlohmann::ordered_json& list,
                                    bool withNames) const;

    QString m_name;
    QString m_server;
    nlohmann::ordered_json m_schoolyears;
    nlohmann::ordered_json m_timegrid;
    nlohmann::ordered_json m_klassen;
    nlohmann::ordered_json m_subjects;
    nlohmann::ordered_json m_rooms;
    nlohmann::ordered_json m_teachers;
    nlohmann::ordered_json m_lessons;     // the weekly pattern: {"id", "weekday" 1-7, times, elements, …}
    nlohmann::ordered_json m_exceptions;  // {"date", "lesson", changes…} or {"date", "add": period}
    std::vector<Year> m_years;
    std::vector<UntisAccount> m_accounts;
};

}  // namespace sorvantik::server
