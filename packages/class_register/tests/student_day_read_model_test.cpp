/*
 * Checks how statuses and event markers are joined into one read model per student and day, and
 * how those days are added up. The first test builds single days and compares their derived values
 * and tally. The second composes several students and days, where both the winner among competing
 * statuses and the order of the keys matter. The tally takes finished day models, so what an
 * absence hides is left out of the sums too.
 */
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/students/student_day_read_model.h"
#include "packages/class_register/students/student_day_tally.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Three days in a row. The composing test uses them out of calendar order, which tells first
// appearance apart from sorting.
const CalendarDay monday = CalendarDay::of(2025, 3, 3);
const CalendarDay tuesday = CalendarDay::of(2025, 3, 4);
const CalendarDay wednesday = CalendarDay::of(2025, 3, 5);

// Without an explicit id, two statuses of one student and day would share theirs, so tests that
// ask which one won pass their own. Seconds are converted to microseconds.
DailyStudentStatusEntity status(const QString& studentId, CalendarDay day, std::optional<AbsenceType> type,
                                std::optional<double> late = std::nullopt, qint64 updatedSeconds = 0,
                                const QString& id = {})
{
    return DailyStudentStatusEntity{id.isEmpty() ? studentId + day.toIso() : id,       studentId, day, type, late,
                                    Instant::fromEpochMicros(updatedSeconds * 1000000)};
}

// The time is the epoch for each marker, so markers differ only by student, day and type.
StudentEventUIModel marker(const QString& studentId, CalendarDay day, const StudentEventType& type)
{
    return StudentEventUIModel{
        StudentEventEntity{studentId + day.toIso() + type.id, studentId, day, type, Instant::epoch()}};
}

const StudentEventType& hw()
{
    return StudentEventRegistry::homeworkMissing();
}
const StudentEventType& ma()
{
    return StudentEventRegistry::materialMissing();
}

TEST(StudentDayReadModelTest, DerivedValuesAndTallyOfOneDay)
{
    // Pairs the stored state of one day with the values expected from it, including the tally of
    // that day taken alone.
    struct Case
    {
        const char* name;
        std::optional<AbsenceType> absence;
        std::optional<double> late;
        QList<StudentEventType> markers;
        bool absent;
        bool visible;
        // Tells whether a homework marker is stored, even on a day of absence when it is not
        // counted.
        bool homeworkRaw;
        // Empty when the student is absent, since an absence hides the grade; a late student keeps
        // it.
        std::optional<QString> gradeText;
        // Its values are, in order, unexcused days, excused days, late days, late minutes, missing
        // homework and missing material.
        StudentDayTally tally;
    };
    const QString grade = QStringLiteral("2+");
    // With an excused absence the homework marker is still there in raw form, but its tally stays
    // 0. In the last case homework is marked twice and counts once.
    const QList<Case> cases = {
        {"no data", std::nullopt, std::nullopt, {}, false, false, false, grade, {}},
        {"late without minutes",
         AbsenceRegistry::late(),
         std::nullopt,
         {},
         false,
         true,
         false,
         grade,
         StudentDayTally{0, 0, 1, 0, 0, 0}},
        {"late with minutes and material",
         AbsenceRegistry::late(),
         12.5,
         {ma()},
         false,
         true,
         false,
         grade,
         StudentDayTally{0, 0, 1, 12.5, 0, 1}},
        {"excused with homework marker",
         AbsenceRegistry::excused(),
         std::nullopt,
         {hw()},
         true,
         true,
         true,
         std::nullopt,
         StudentDayTally{0, 1, 0, 0, 0, 0}},
        {"unexcused",
         AbsenceRegistry::unexcused(),
         std::nullopt,
         {},
         true,
         true,
         false,
         std::nullopt,
         StudentDayTally{1, 0, 0, 0, 0, 0}},
        {"present with both markers",
         std::nullopt,
         std::nullopt,
         {hw(), ma(), hw()},
         false,
         true,
         true,
         grade,
         StudentDayTally{0, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where neither absence nor minutes are set, no status is passed at all, so these cases
        // cover a day without a stored status.
        const std::optional<DailyStudentStatusEntity> dayStatus =
            c.absence || c.late ? std::optional(status(QStringLiteral("p"), monday, c.absence, c.late)) : std::nullopt;
        const StudentDayReadModel day = StudentDayReadModel::of(dayStatus, c.markers, false);
        EXPECT_EQ(day.isAbsent(), c.absent);
        EXPECT_EQ(day.hasVisibleDayContent(), c.visible);
        EXPECT_EQ(day.hasHomeworkRaw(), c.homeworkRaw);
        EXPECT_EQ(day.visibleGradeText(grade), c.gradeText);
        // The markers homework, material, homework must shrink to two: a day holds each type once.
        EXPECT_LE(day.markers.size(), 2);
        EXPECT_EQ(StudentDayTally::of(QList<StudentDayReadModel>{day}), c.tally);
    }
    // No days give a tally of zeros.
    EXPECT_EQ(StudentDayTally::of(QList<StudentDayReadModel>{}), StudentDayTally{});
}

TEST(StudentDayReadModelTest, ComposedMapsKeepFirstAppearanceOrder)
{
    // The later status of a day wins; on equal times the first one met stays.
    const QList<DailyStudentStatusEntity> statuses = {
        status(QStringLiteral("b"), tuesday, AbsenceRegistry::unexcused(), std::nullopt, 10, QStringLiteral("b1")),
        status(QStringLiteral("b"), tuesday, AbsenceRegistry::excused(), std::nullopt, 20, QStringLiteral("b2")),
        status(QStringLiteral("a"), wednesday, AbsenceRegistry::late(), 5, 30, QStringLiteral("a1")),
        status(QStringLiteral("a"), wednesday, AbsenceRegistry::unexcused(), std::nullopt, 30, QStringLiteral("a2")),
        status(QStringLiteral("b"), monday, AbsenceRegistry::late(), 3, 0, QStringLiteral("b3")),
    };
    const QList<StudentEventUIModel> markers = {
        marker(QStringLiteral("c"), monday, hw()),
        marker(QStringLiteral("b"), wednesday, ma()),
        marker(QStringLiteral("b"), tuesday, hw()),
        marker(QStringLiteral("b"), wednesday, hw()),
    };

    // This map looks at days only, not at students. On Tuesday b2 wins with 20 over 10 seconds; on
    // Wednesday both have 30, so a1 stays because it came first.
    const auto byDay = StudentDayReadModel::statusByDay(statuses);
    EXPECT_EQ(byDay.keys(), (QList<CalendarDay>{tuesday, wednesday, monday}));
    EXPECT_EQ(byDay.find(tuesday)->id, "b2");
    EXPECT_EQ(byDay.find(wednesday)->id, "a1");

    const auto pupils = StudentDayReadModel::composeByStudent(markers, statuses);
    // Statuses are walked before markers: b and a come from the statuses, and c follows last
    // although its marker heads the other list.
    EXPECT_EQ(pupils.keys(), (QStringList{"b", "a", "c"}));
    const StudentDays b = pupils.value(QStringLiteral("b"));
    // The same rule applies within a student: Tuesday and Monday have statuses, while Wednesday is
    // known only from markers and so comes last.
    EXPECT_EQ(b.keys(), (QList<CalendarDay>{tuesday, monday, wednesday}));
    EXPECT_EQ(b.value(tuesday).absenceType, AbsenceRegistry::excused());
    EXPECT_EQ(b.value(tuesday).markers, QList<StudentEventType>{hw()});
    EXPECT_EQ(b.value(wednesday).markers, (QList<StudentEventType>{ma(), hw()}));
    // A day built from markers alone has no absence type.
    EXPECT_FALSE(b.value(wednesday).absenceType.has_value());
    EXPECT_EQ(b.value(monday).lateMinutes, 3.0);
    EXPECT_EQ(pupils.value(QStringLiteral("a")).value(wednesday).absenceType, AbsenceRegistry::late());
    // Tuesday adds one excused day and hides its homework marker, Monday adds one late day with 3
    // minutes, and Wednesday adds one homework and one material.
    EXPECT_EQ(StudentDayTally::of(b.values()), (StudentDayTally{0, 1, 1, 3, 1, 1}));

    // The date is read through the function passed in, so the grouping does not depend on the item
    // type. Days appear in the order first met, and items within a day keep their input order.
    const auto grouped = StudentDayReadModel::byDay(markers, [](const StudentEventUIModel& m) { return m.event.date; });
    EXPECT_EQ(grouped.keys(), (QList<CalendarDay>{monday, wednesday, tuesday}));
    EXPECT_EQ(grouped.value(wednesday).size(), 2);
    EXPECT_EQ(grouped.value(wednesday).first().event.eventType, ma());
}

}  // namespace
}  // namespace sorvantik
