/*
 * Turns a timetable answer into lesson entities and findings. One PeriodMapper, set up with the
 * names, the day's slots and a single time stamp, handles the periods one by one and appends to a
 * shared result. Within a period the members are read first, then the flags and texts are derived,
 * and then day and time are checked; only after that come the id and the role, which need those
 * earlier values. Data of the wrong kind throws and ends the whole mapping, while an unusable date
 * or time costs only that period.
 */
#include "packages/webuntis/mapping/web_untis_mapper.h"

#include "packages/core/app_constants.h"
#include "packages/core/app_error.h"
#include "packages/crypto/record_id_input.h"
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/webuntis/mapping/lesson_role_resolver.h"
#include "packages/webuntis/mapping/untis_json.h"
#include "packages/webuntis/mapping/untis_placement.h"

#include <QDate>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kContext = "WebUntis-Stunde";

// Lives as long as the program, so elements can return a reference to it when a period lacks the
// list.
const Json kEmptyList = Json::array();

// Checks the elements up front, so that callers may read members from them without testing for
// objects again. The result refers into the period and must not outlive it.
const Json& elements(const Json& period, const char* name)
{
    const Json* list = UntisJson::list(period, name, kContext);
    for (const Json& element : list ? *list : kEmptyList) {
        if (!element.is_object()) {
            throw FormatException(QString::fromUtf8(kContext) + QStringLiteral(": Element von \"")
                                  + QString::fromUtf8(name) + QStringLiteral("\" ist kein Objekt"));
        }
    }
    return list ? *list : kEmptyList;
}

// Planned as another element than the one given.
bool isChanged(const Json& element)
{
    const std::optional<QString> orgid = UntisJson::idText(element, "orgid");
    // An "orgid" of "0" names no original element. With orgid "12", an id of "0" counts as
    // changed, and so does an absent id, which is compared as empty text.
    return orgid && *orgid != u"0" && *orgid != UntisJson::idText(element, "id").value_or(QString());
}

bool anyChanged(const Json& list)
{
    return std::any_of(list.begin(), list.end(), isChanged);
}

// Only a calendar day that exists and lies in the stored range: CalendarDay::of would roll
// 20250231 over to 3 March and file the period on a wrong day.
std::optional<CalendarDay> dayOf(std::optional<qint64> yyyymmdd)
{
    // Limits the number to eight digits before the parts are cast to int.
    if (!yyyymmdd || *yyyymmdd < 0 || *yyyymmdd > 99'999'999) {
        return std::nullopt;
    }
    // 20250231 splits into 2025, 2 and 31, which isValid refuses.
    const int year = static_cast<int>(*yyyymmdd / 10000);
    const int month = static_cast<int>(*yyyymmdd % 10000 / 100);
    const int day = static_cast<int>(*yyyymmdd % 100);
    if (!QDate::isValid(year, month, day)) {
        return std::nullopt;
    }
    const CalendarDay result = CalendarDay::of(year, month, day);
    if (!result.isBetween(AppConstants::minDbDate(), AppConstants::maxDbDate())) {
        return std::nullopt;
    }
    return result;
}

// Empty parts are dropped before joining, so no separator stands alone; if nothing is left the
// result is none, not an empty text.
std::optional<QString> joined(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            kept.append(part);
        }
    }
    return kept.isEmpty() ? std::nullopt : std::optional(kept.join(separator));
}

// An absent id and an id without an entry both give none, so the caller's field stays unset.
std::optional<QString> lookUp(const UntisNames& names, std::optional<qint64> id)
{
    if (!id) {
        return std::nullopt;
    }
    const auto found = names.constFind(*id);
    return found == names.constEnd() ? std::nullopt : std::optional(*found);
}

// Holds references to everything but the time stamp, so the arguments of the constructor must
// outlive it. WebUntisMapper::map keeps it as a local for that reason.
class PeriodMapper
{
public:
    PeriodMapper(const UntisNames& classNames, const UntisNames& subjectNames, const UntisNames& roomNames,
                 const DataEncryptionService& encryption, const std::optional<QString>& personId,
                 const DaySlots& daySlots, Instant now)
        : m_classNames(classNames)
        , m_subjectNames(subjectNames)
        , m_roomNames(roomNames)
        , m_encryption(encryption)
        , m_personId(personId)
        , m_daySlots(daySlots)
        , m_now(now)
    {
    }

    // Appends at most one lesson to out. The strict reads come before the first append, so a
    // period that throws there leaves neither a lesson nor a finding behind.
    void map(const Json& period, MappedUntisTimetable& out) const
    {
        if (!period.is_object()) {
            throw FormatException(QString::fromUtf8(kContext) + QStringLiteral(" ist kein Objekt"));
        }
        const std::optional<qint64> periodId = UntisJson::integer(period, "id", kContext);
        const std::optional<qint64> date = UntisJson::integer(period, "date", kContext);
        const std::optional<qint64> startTime = UntisJson::integer(period, "startTime", kContext);
        const std::optional<qint64> endTime = UntisJson::integer(period, "endTime", kContext);
        const Json& classes = elements(period, "kl");
        const Json& subjects = elements(period, "su");
        const Json& rooms = elements(period, "ro");
        const Json& teachers = elements(period, "te");
        const QString stat = UntisJson::text(period, "stat", kContext).value_or(QString());
        const QString code = UntisJson::text(period, "code", kContext).value_or(QString());
        const std::optional<QString> lsType = UntisJson::text(period, "lstype", kContext);
        const QString substText = UntisJson::text(period, "substText", kContext).value_or(QString()).trimmed();
        const QString lessonText = UntisJson::text(period, "lstext", kContext).value_or(QString()).trimmed();
        const QString info = UntisJson::text(period, "info", kContext).value_or(QString()).trimmed();

        // Only the first class and the first subject give the ids, even when the period lists
        // several; these ids also feed the record id below.
        const std::optional<qint64> classId =
            classes.empty() ? std::nullopt : UntisJson::idNumber(classes.front(), "id");
        const std::optional<qint64> subjectId =
            subjects.empty() ? std::nullopt : UntisJson::idNumber(subjects.front(), "id");

        UntisLessonEntity lesson;
        // The test for an empty list is needed because all_of is true for no elements: without it,
        // a period without teachers would count as cancelled. A single teacher with an id other
        // than "0" keeps the lesson on, unless code or stat cancels it.
        lesson.isCancelled =
            code == u"cancelled" || stat == u"CANCEL" || stat == u"FREE"
            || (!teachers.empty() && std::all_of(teachers.begin(), teachers.end(), [](const Json& teacher) {
                   return UntisJson::idText(teacher, "id") == QStringLiteral("0");
               }));
        lesson.isEvent = lsType == QStringLiteral("bu") || lsType == QStringLiteral("sb")
                         || lsType == QStringLiteral("bs") || lsType == QStringLiteral("oh");
        // A cancelled lesson gets none of these flags set, whatever its "orgid" values say.
        if (!lesson.isCancelled) {
            lesson.isExam = stat == u"EXAM" || lsType == QStringLiteral("ex");
            // Real servers send no "stat": a room or teacher change shows only in an element's "orgid".
            lesson.isChanged = code == u"irregular" || stat == u"SUBST" || stat == u"SHIFT" || anyChanged(classes)
                               || anyChanged(subjects) || anyChanged(rooms) || anyChanged(teachers);
            lesson.isAdditional = stat == u"ADDITIONAL";
            // A "SUBST" period in which only a room has a differing "orgid" is marked as changed
            // but not as a substitution. If no element shows a change, "SUBST" still counts as a
            // substitution.
            const bool roomChangeOnly = !anyChanged(teachers) && !anyChanged(subjects) && anyChanged(rooms);
            lesson.isSubstitution = stat == u"SUBST" && !roomChangeOnly;
        }

        const QString firstClassName = classes.empty() ? QString() : UntisJson::nameText(classes.front());
        // The name sent with the period wins; the table is asked only when that name is empty.
        lesson.className = !firstClassName.isEmpty() ? std::optional(firstClassName) : lookUp(m_classNames, classId);
        QStringList subjectNames;
        for (const Json& subject : subjects) {
            subjectNames.append(UntisJson::nameText(subject));
        }
        lesson.subjectName = joined(subjectNames, QStringLiteral(" / "));
        // The table gives just the first subject's name, and only if no subject element carried
        // one.
        if (!lesson.subjectName) {
            lesson.subjectName = lookUp(m_subjectNames, subjectId);
        }
        QStringList roomNames;
        for (const Json& room : rooms) {
            const QString name = UntisJson::nameText(room);
            // Unlike subjects, each room falls back to the table by itself; a room that stays
            // without a name becomes empty text and is dropped by joined.
            roomNames.append(name.isEmpty() ? lookUp(m_roomNames, UntisJson::idNumber(room, "id")).value_or(QString())
                                            : name);
        }
        lesson.roomName = joined(roomNames, QStringLiteral(", "));
        // The texts "Vertretung", "" and "Heft" become "Vertretung | Heft".
        lesson.infoText = joined({substText, lessonText, info}, QStringLiteral(" | "));
        lesson.substText = substText.isEmpty() ? std::nullopt : std::optional(substText);

        const std::optional<CalendarDay> day = dayOf(date);
        // Here a time of 0 is midnight, unlike in the time grid, where it means no time.
        const std::optional<ClockSpan> span =
            ClockSpan::tryOf(UntisJson::clockTime(startTime, true), UntisJson::clockTime(endTime, true));
        // Nothing below can work without a day and a span, so the period is reported by its id, if
        // it has one, and left out of the lessons.
        if (!day || !span) {
            out.findings.append(
                UntisIncompleteRow{periodId ? std::optional(QString::number(*periodId)) : std::nullopt});
            return;
        }
        // Only reported: a lesson outside the grid is still imported with its real times.
        if (UntisPlacement::of(*span, lsType, m_daySlots).isOffGrid()) {
            out.findings.append(UntisOffGridLesson{*day, *span, lsType});
        }

        QList<UntisTeacherParticipation> participations;
        for (const Json& teacher : teachers) {
            // An absent id becomes empty text, which the resolver does not take for another
            // teacher; an absent "orgid" stays none.
            participations.append(UntisTeacherParticipation{UntisJson::idText(teacher, "id").value_or(QString()),
                                                            UntisJson::idText(teacher, "orgid")});
        }
        // Built from day, times, first class, first subject and period id alone, so changed names,
        // texts or flags leave the id as it is, while a moved lesson gets other input. Changing
        // these parts or their order would no longer match ids made before. An absent class or
        // subject enters as 0.
        lesson.id = m_encryption.deterministicId(RecordIdInput::untisLesson(day->toIso(), span->start().toString(),
                                                                            span->end().toString(), classId.value_or(0),
                                                                            subjectId.value_or(0), periodId));
        // Must follow the flags above. A mere room change arrives here as no substitution, so an
        // unlisted teacher gets infoOnly rather than substitutedOut, provided other teachers are
        // listed and the lesson is not cancelled.
        lesson.role =
            LessonRoleResolver::resolve(lesson.isCancelled, lesson.isSubstitution, m_personId, participations);
        lesson.date = *day;
        lesson.timeSpan = span;
        lesson.lsType = lsType;
        lesson.untisClassId = classId;
        lesson.untisSubjectId = subjectId;
        lesson.externalId = periodId;
        lesson.updatedAt = m_now;
        out.lessons.append(std::move(lesson));
    }

private:
    const UntisNames& m_classNames;
    const UntisNames& m_subjectNames;
    const UntisNames& m_roomNames;
    const DataEncryptionService& m_encryption;
    const std::optional<QString>& m_personId;
    const DaySlots& m_daySlots;
    Instant m_now;
};

}  // namespace

// An exception from any period leaves no partial result, since the lessons gathered so far are
// lost with the local variable.
MappedUntisTimetable WebUntisMapper::map(const Json& periods, const TimegridUnitList& timegridUnits,
                                         const UntisNames& classNames, const UntisNames& subjectNames,
                                         const UntisNames& roomNames, const DataEncryptionService& encryption,
                                         const std::optional<QString>& personId, const Clock& clock)
{
    if (!periods.is_array()) {
        throw FormatException(QStringLiteral("WebUntis-Stundenplan ist keine Liste"));
    }
    // Read once, so that the lessons of one answer carry the same updatedAt.
    const Instant now = clock.now();
    // Must be declared before the mapper, which keeps a reference to it.
    const DaySlots daySlots = DaySlots::cached(timegridUnits);
    const PeriodMapper mapper(classNames, subjectNames, roomNames, encryption, personId, daySlots, now);
    MappedUntisTimetable result;
    result.lessons.reserve(static_cast<qsizetype>(periods.size()));
    for (const Json& period : periods) {
        mapper.map(period, result);
    }
    return result;
}

}  // namespace sorvantik
