/*
 * Holds one school of the fixture and builds the answers to its queries. fromJson() checks the
 * ids, weekdays and dates that the later queries read without testing again, and throws
 * std::invalid_argument for a bad entry. Most lists stay as raw JSON, so they can be returned as
 * given, while the school years are also kept as parsed days for comparing. timetable() works out
 * periods on demand: it checks the range, lays the exceptions over the weekly lessons day by day,
 * and keeps those of the teacher asked for.
 */
#include "server/webuntis/stand_in/untis_school.h"

#include "packages/core/time/yyyymmdd.h"
#include "server/webuntis/stand_in/rpc_error.h"

#include <stdexcept>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// Marked noreturn so that elementSpec can end with this call and no return value.
[[noreturn]] void bad(const std::string& what)
{
    throw std::invalid_argument("Fixture: " + what);
}

// Returns a reference, so the list for a missing key has to be static. A key that is present but
// holds something else, null included, is refused.
const Json& listOf(const Json& school, const char* key)
{
    static const Json kEmpty = Json::array();
    const auto it = school.find(key);
    if (it == school.end()) {
        return kEmpty;
    }
    if (!it->is_array()) {
        bad(std::string(key) + " ist keine Liste");
    }
    return *it;
}

std::optional<CalendarDay> calendarDayOf(const Json& value)
{
    return value.is_number_integer() ? dayOfYyyymmdd(value.get<qint64>()) : std::nullopt;
}

// A fixture element is an id, or {"id", "orgid"}.
Json elementSpec(const Json& spec)
{
    // A bare 5 becomes {"id": 5}, so callers can read and extend both forms as objects.
    if (spec.is_number_integer()) {
        return Json{{"id", spec}};
    }
    if (spec.is_object() && spec.value("id", Json()).is_number_integer()) {
        return spec;
    }
    bad("Element " + spec.dump() + " ist weder Zahl noch {\"id\"}");
}

// Matches either number: {"id": 7, "orgid": 5} counts for teacher 7 and for teacher 5. Without an
// "orgid" the comparison is against null, which equals no number.
bool teaches(const Json& period, qint64 teacherId)
{
    for (const Json& teacher : period.value("te", Json::array())) {
        const Json element = elementSpec(teacher);
        if (element["id"] == teacherId || element.value("orgid", Json()) == teacherId) {
            return true;
        }
    }
    return false;
}

// The first entry with the id wins. The result points into the list passed in, or is nullptr when
// the id is unknown.
const Json* byId(const Json& list, const Json& id)
{
    for (const Json& entry : list) {
        if (entry.value("id", Json()) == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

UntisSchool UntisSchool::fromJson(const Json& school)
{
    if (!school.is_object() || !school.value("name", Json()).is_string()) {
        bad("eine Schule ohne \"name\"");
    }
    UntisSchool result;
    result.m_name = QString::fromStdString(school["name"].get<std::string>());
    result.m_server = QString::fromStdString(school.value("server", std::string("demo")));
    result.m_schoolyears = listOf(school, "schoolyears");
    // The raw years go out as the answer; m_years holds their parsed form for klassen() and
    // checkRange(). A year may be a single day, but may not end before it starts.
    for (const Json& year : result.m_schoolyears) {
        const auto start = calendarDayOf(year.value("startDate", Json()));
        const auto end = calendarDayOf(year.value("endDate", Json()));
        if (!year.value("id", Json()).is_number_integer() || !start || !end || *end < *start) {
            bad("Schuljahr " + year.dump());
        }
        result.m_years.push_back({year["id"].get<qint64>(), *start, *end});
    }
    result.m_timegrid = listOf(school, "timegrid");
    result.m_klassen = listOf(school, "klassen");
    result.m_subjects = listOf(school, "subjects");
    result.m_rooms = listOf(school, "rooms");
    result.m_teachers = listOf(school, "teachers");
    result.m_lessons = listOf(school, "lessons");
    // timetable() multiplies the id and compares the weekday with the calendar day's without
    // further tests, so both are required here.
    for (const Json& lesson : result.m_lessons) {
        const Json weekday = lesson.value("weekday", Json());
        if (!lesson.value("id", Json()).is_number_integer() || !weekday.is_number_integer() || weekday.get<int>() < 1
            || weekday.get<int>() > 7) {
            bad("Stunde " + lesson.dump());
        }
    }
    result.m_exceptions = listOf(school, "exceptions");
    // The date must be readable, and the entry has to change a lesson or add a period; it may do
    // both.
    for (const Json& exception : result.m_exceptions) {
        if (!calendarDayOf(exception.value("date", Json()))
            || !(exception.contains("lesson") || exception.contains("add"))) {
            bad("Ausnahme " + exception.dump());
        }
    }
    for (const Json& account : listOf(school, "accounts")) {
        if (!account.value("user", Json()).is_string() || !account.value("password", Json()).is_string()) {
            bad("Zugang " + account.dump());
        }
        // Left-out fields get defaults: personType 2, personId -1 and the right to read
        // timetables.
        result.m_accounts.push_back(UntisAccount{QString::fromStdString(account["user"].get<std::string>()),
                                                 QString::fromStdString(account["password"].get<std::string>()),
                                                 account.value("personType", 2), account.value("personId", qint64(-1)),
                                                 account.value("timetable", true)});
    }
    return result;
}

Json UntisSchool::klassen(std::optional<qint64> schoolyearId, CalendarDay today) const
{
    // Without an id the year containing today is used, the last one if several do. If none does,
    // the id stays empty and the loop below returns the whole list.
    if (!schoolyearId) {
        for (const Year& year : m_years) {
            if (today.isBetween(year.start, year.end)) {
                schoolyearId = year.id;
            }
        }
    }
    Json answer = Json::array();
    // Copies each entry, because "schoolyearId" is erased from the answer and must stay in
    // m_klassen. It has to be read before the erase. Asked for year 12, an entry of year 11 is
    // left out, while those of year 12 and those without a year are returned.
    for (Json klasse : m_klassen) {
        const Json year = klasse.value("schoolyearId", Json());
        klasse.erase("schoolyearId");
        if (!schoolyearId || year.is_null() || year == *schoolyearId) {
            answer.push_back(std::move(klasse));
        }
    }
    return answer;
}

// Returns quietly when both days lie in one school year. With years 20230901–20240731 and
// 20240901–20250731, the range 20240725–20240905 gives -8507, as does one inside the summer gap,
// and 20250801–20250805 gives -7004. A school without years gives -7004 too, since all_of is true
// for an empty list.
void UntisSchool::checkRange(CalendarDay first, CalendarDay last) const
{
    const auto yearOf = [this](CalendarDay day) -> std::optional<qint64> {
        for (const Year& year : m_years) {
            if (day.isBetween(year.start, year.end)) {
                return year.id;
            }
        }
        return std::nullopt;
    };
    const std::optional<qint64> firstYear = yearOf(first);
    // firstYear is tested by itself because two empty optionals compare equal, which would let two
    // days outside the years pass.
    if (firstYear && firstYear == yearOf(last)) {
        return;
    }
    // Entirely before the first or after the last school year: nothing is released there.
    const bool beforeAll = std::all_of(m_years.begin(), m_years.end(), [&](const Year& y) { return last < y.start; });
    const bool afterAll = std::all_of(m_years.begin(), m_years.end(), [&](const Year& y) { return first > y.end; });
    if (beforeAll || afterAll) {
        throw RpcError(-7004, QStringLiteral("no allowed date"));
    }
    throw RpcError(-8507, QStringLiteral("startDate and endDate are not within a single school year."));
}

Json UntisSchool::elements(const Json& specs, const Json& list, bool withNames) const
{
    Json result = Json::array();
    for (const Json& spec : specs) {
        Json element = elementSpec(spec);
        if (withNames) {
            // Names follow "id", not "orgid". An id missing from the list keeps its element, just
            // without names.
            if (const Json* known = byId(list, element["id"])) {
                element["name"] = known->value("name", Json(""));
                element["longname"] = known->value("longName", Json(""));
            }
        }
        result.push_back(std::move(element));
    }
    return result;
}

// Serves pattern lessons and added periods alike. Missing times go out as null, and missing
// element lists as empty ones.
Json UntisSchool::period(const Json& spec, CalendarDay day, const UntisTimetableOptions& options) const
{
    Json period{{"id", spec["id"]},
                {"date", yyyymmddOf(day)},
                {"startTime", spec.value("startTime", Json())},
                {"endTime", spec.value("endTime", Json())},
                {"kl", elements(spec.value("kl", Json::array()), m_klassen, options.klasseNames)},
                {"te", elements(spec.value("te", Json::array()), m_teachers, options.teacherNames)},
                {"su", elements(spec.value("su", Json::array()), m_subjects, options.subjectNames)},
                {"ro", elements(spec.value("ro", Json::array()), m_rooms, options.roomNames)}};
    // "lstype" and "code" are passed on whenever present; the three texts below also need their
    // option.
    if (spec.contains("lstype")) {
        period["lstype"] = spec["lstype"];
    }
    if (spec.contains("code")) {
        period["code"] = spec["code"];
    }
    if (options.lsText && spec.contains("lstext")) {
        period["lstext"] = spec["lstext"];
    }
    if (options.substText && spec.contains("substText")) {
        period["substText"] = spec["substText"];
    }
    if (options.info && spec.contains("info")) {
        period["info"] = spec["info"];
    }
    return period;
}

Json UntisSchool::timetable(qint64 teacherId, CalendarDay first, CalendarDay last,
                            const UntisTimetableOptions& options) const
{
    // Throws before any day is walked through, so a range across two school years gives an error
    // and no partial list.
    checkRange(first, last);
    Json answer = Json::array();
    for (const CalendarDay day : first.daysUntilInclusive(last)) {
        const Json date = yyyymmddOf(day);
        for (const Json& lesson : m_lessons) {
            if (lesson["weekday"].get<int>() != day.weekday()) {
                continue;
            }
            // A copy, since the exceptions below overwrite its fields for this day only. The id
            // for lesson 42 on 20240115 is 42 * 1000000 + 240115 = 42240115, which differs from
            // day to day.
            Json spec = lesson;
            // A period of a pattern lesson: its id joins the lesson's and the day's.
            spec["id"] = lesson["id"].get<qint64>() * 1'000'000 + yyyymmddOf(day) % 1'000'000;
            bool removed = false;
            for (const Json& exception : m_exceptions) {
                // Compares with the lesson's own id, because the one in spec has already been
                // rewritten. Where several exceptions hit the same day, later fields win, but a
                // removal cannot be undone.
                if (exception["date"] == date && exception.value("lesson", Json()) == lesson["id"]) {
                    removed = removed || exception.value("removed", false);
                    for (const auto& [key, value] : exception.items()) {
                        if (key != "date" && key != "lesson" && key != "removed") {
                            spec[key] = value;
                        }
                    }
                }
            }
            // Tested after the exceptions are applied: one that replaces "te" moves the period to
            // the new teacher, and the former one still sees it if named as "orgid".
            if (!removed && teaches(spec, teacherId)) {
                answer.push_back(period(spec, day, options));
            }
        }
        // Added periods follow the day's lessons, whatever their start time, and keep the id the
        // fixture gives them.
        for (const Json& exception : m_exceptions) {
            if (exception["date"] == date && exception.contains("add") && teaches(exception["add"], teacherId)) {
                answer.push_back(period(exception["add"], day, options));
            }
        }
    }
    return answer;
}

}  // namespace sorvantik::server
