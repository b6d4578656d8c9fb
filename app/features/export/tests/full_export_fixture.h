/*
 * Builds export data in memory for the export tests, without a database or a session.
 * smallExport() fills one class with rows that refer to each other by id, then adds the
 * account-wide lists; emptyClass() gives a class with little more than its identity, for tests
 * that need several classes. Each call returns a fresh value, so a test may change its copy
 * freely. Tests rely on exact values and list positions, and one compares the encoded result byte
 * by byte, so a change here has to be followed there.
 */
#pragma once

#include "app/features/export/full_export_data.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/student_event_registry.h"

namespace sorvantik::test {

// Counts in milliseconds since the epoch, so 1725000003000 lies three seconds after 1725000000000.
// The one row that needs finer steps calls Instant::fromEpochMicros itself.
inline Instant at(int64_t millis)
{
    return Instant::fromEpochMillis(millis);
}

// One class 5a of 24/25 with a bit of everything: a pupil with a seat and one without, an
// assessment grade and a day grade without a value, an override, lateness and an absence, a
// marker, a ticked and an unticked checklist, room elements with and without a position, a
// lesson; an own and a hidden holiday, two settings, two periods; no stored bounds. Exported on
// 30.09.2026 at 05:45:12 UTC.
inline FullExportData smallExport()
{
    FullExportData data;
    data.exportedAt = at(1790747112000);
    // Separate from the country setting further down, although both say DE here; the year filter
    // test changes this one alone.
    data.country = QStringLiteral("DE");

    ClassExportBundle bundle;
    // A reference into the bundle, so the class is filled in place.
    SchoolClassEntity& c = bundle.schoolClass;
    c.id = QStringLiteral("c1");
    c.name = QStringLiteral("5a");
    c.subject = QStringLiteral("Mathe");
    c.schoolYear = QStringLiteral("24/25");
    // 60 and 40 differ, so a mix-up of the two semesters cannot hide behind equal values.
    c.semester1OralWeight = 60;
    c.semester2OralWeight = 40;
    c.semester1Weight = 120;
    c.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    c.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    c.color = 210;
    // Start of the row times. The later rows move on by about a second each, up to 1725000020000
    // for the second timegrid unit, so no two rows share an updatedAt.
    c.updatedAt = at(1725000000000);

    // A pupil written at a moment with microseconds, as a synchronised row may carry.
    bundle.lists.students = {StudentEntity{QStringLiteral("s-anna"), QStringLiteral("c1"), QStringLiteral("Anna"),
                                           QStringLiteral("Zorn"), XyPos(120, 80.5),
                                           Instant::fromEpochMicros(1725000001123456)},
                             StudentEntity{QStringLiteral("s-bert"), QStringLiteral("c1"), QStringLiteral("Bert"),
                                           QStringLiteral("Adler"), std::nullopt, at(1725000002000)}};
    AssessmentEntity ka;
    ka.id = QStringLiteral("a1");
    ka.classId = QStringLiteral("c1");
    ka.type = AssessmentType::written;
    ka.name = QStringLiteral("KA 1");
    ka.date = CalendarDay::of(2024, 10, 1);
    ka.semester = 1;
    ka.weight = Decimal::parse(u"1.5");
    ka.updatedAt = at(1725000003000);
    bundle.lists.assessments = {ka};

    // The day is taken from ka, so grade and assessment keep the same date when that of ka is
    // changed.
    GradeEntity graded;
    graded.id = QStringLiteral("g1");
    graded.studentId = QStringLiteral("s-anna");
    graded.assessmentId = QStringLiteral("a1");
    graded.date = ka.date;
    graded.value = Decimal::parse(u"2.25");
    graded.semester = 1;
    graded.gradingSystemId = QStringLiteral("noten_1_6");
    graded.updatedAt = at(1725000004000);
    // Sets neither assessmentId nor value, and both are expected as null in the JSON. It has to
    // stay second in the list, since the read-back test looks for the nulls at index 1.
    GradeEntity dayGrade;
    dayGrade.id = QStringLiteral("g2");
    dayGrade.studentId = QStringLiteral("s-bert");
    dayGrade.date = CalendarDay::of(2024, 9, 3);
    // The quotation marks need escaping in JSON; the read-back test expects the text back
    // unchanged.
    dayGrade.note = QStringLiteral("Referat \"Vulkane\"");
    dayGrade.gradingSystemId = QStringLiteral("fuenf_stufen");
    dayGrade.updatedAt = at(1725000005000);
    bundle.lists.grades = {graded, dayGrade};

    // The only override of the class. The number test replaces its value at index 0.
    GradeOverrideEntity total;
    total.id = QStringLiteral("o1");
    total.studentId = QStringLiteral("s-anna");
    total.scope = GradeScope::year;
    total.kind = GradeOverrideKind::total;
    total.value = Decimal(2);
    total.gradingSystemId = QStringLiteral("noten_1_6");
    total.updatedAt = at(1725000006000);
    bundle.lists.overrides = {total};

    // The lateness has to stay first, because the number test sets the minutes of index 0. The
    // excused day has no minutes at all, which differs from zero minutes.
    bundle.lists.statuses = {
        DailyStudentStatusEntity{QStringLiteral("d1"), QStringLiteral("s-anna"), CalendarDay::of(2024, 9, 3),
                                 AbsenceRegistry::late(), 7.5, at(1725000007000)},
        DailyStudentStatusEntity{QStringLiteral("d2"), QStringLiteral("s-bert"), CalendarDay::of(2024, 9, 4),
                                 AbsenceRegistry::excused(), std::nullopt, at(1725000008000)}};
    bundle.lists.events = {StudentEventEntity{QStringLiteral("e1"), QStringLiteral("s-bert"),
                                              CalendarDay::of(2024, 9, 5), StudentEventRegistry::homeworkMissing(),
                                              at(1725000009000)}};
    bundle.checklists = {ChecklistEntity{QStringLiteral("k1"), QStringLiteral("Geld"), false, at(1725000010000)},
                         ChecklistEntity{QStringLiteral("k2"), QStringLiteral("Ausflug"), true, at(1725000011000)}};
    // Both states belong to k1, one ticked and one not, and k2 has none. The first checklist
    // therefore exports two entries and the second an empty array.
    bundle.checklistStates = {ChecklistStateEntity{QStringLiteral("k1"), QStringLiteral("s-anna"), true},
                              ChecklistStateEntity{QStringLiteral("k1"), QStringLiteral("s-bert"), false}};
    // Position 0, 0 is a real one and must not be taken for the missing position of r2.
    bundle.roomElements = {
        RoomElementEntity{QStringLiteral("c1:tafel"), QStringLiteral("board"), false, XyPos(0, 0), at(1725000012000)},
        RoomElementEntity{QStringLiteral("r2"), QStringLiteral("door"), true, std::nullopt, at(1725000013000)}};
    ScheduleEntity lesson;
    lesson.id = QStringLiteral("p1");
    lesson.classId = QStringLiteral("c1");
    lesson.dayOfWeek = 1;
    lesson.period = 2;
    lesson.duration = 2;
    // Runs from the first to the last day of the default bounds of 24/25.
    lesson.validity = DaySpan(CalendarDay::of(2024, 8, 1), CalendarDay::of(2025, 7, 31));
    lesson.intervalWeeks = 1;
    lesson.updatedAt = at(1725000014000);
    bundle.schedules = {lesson};
    // Copies the finished bundle, so changes made to bundle or c after this line would not reach
    // data.
    data.classes = {bundle};

    // The suppressed h1 counts as a row like any other: the read-back test expects two holidays,
    // and the year filter keeps h1 along with h2.
    data.holidays = {HolidayEntity{QStringLiteral("h1"), QStringLiteral("Herbstferien"),
                                   DaySpan(CalendarDay::of(2024, 10, 28), CalendarDay::of(2024, 11, 1)),
                                   QStringLiteral("24/25"), HolidaySource::suppressed, std::nullopt, at(1725000015000)},
                     HolidayEntity{QStringLiteral("h2"), QStringLiteral("Projektwoche"),
                                   DaySpan(CalendarDay::of(2025, 2, 3), CalendarDay::of(2025, 2, 7)),
                                   QStringLiteral("24/25"), HolidaySource::manual, std::nullopt, at(1725000016000)}};
    data.settings = {AppSettingEntity{QStringLiteral("country"), QStringLiteral("DE"), at(1725000017000)},
                     AppSettingEntity{QStringLiteral("timegrid_owned"), QStringLiteral("true"), at(1725000018000)}};
    // Times are minutes of the day: 8 * 60 + 50 is 530, or 08:50, and 9 * 60 + 35 is 575, or
    // 09:35. The units leave a gap of five minutes and do not overlap.
    data.timegrid = {
        TimegridUnitEntity{1, ClockTime::fromMinutes(8 * 60), ClockTime::fromMinutes(8 * 60 + 45), at(1725000019000)},
        TimegridUnitEntity{2, ClockTime::fromMinutes(8 * 60 + 50), ClockTime::fromMinutes(9 * 60 + 35),
                           at(1725000020000)}};
    return data;
}

// A class of its own id, name and school year, without rows.
inline ClassExportBundle emptyClass(const QString& id, const QString& name, const QString& year)
{
    ClassExportBundle bundle;
    bundle.schoolClass.id = id;
    bundle.schoolClass.name = name;
    bundle.schoolClass.schoolYear = year;
    // Both systems get the same registry entry; the fields not set in this function keep their
    // defaults.
    bundle.schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    bundle.schoolClass.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    return bundle;
}

}  // namespace sorvantik::test
