/*
 * Checks which badges, absence letter and opacity a pupil's day yields from its markers, grades
 * and attendance status. A table of cases is turned into entities by small helpers, passed to
 * StudentDayFlags::of and compared field by field. All entities share one pupil and one day, so
 * only the kind of entry differs between cases.
 */
#include "app/features/students/presentation/student_day_flags.h"
#include "packages/class_register/students/absence_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const CalendarDay day = CalendarDay::of(2025, 3, 3);

// No absence type gives no status at all, not a status with an empty type; the cases without an
// absence thus stand for a day nobody recorded.
std::optional<DailyStudentStatusEntity> statusOf(std::optional<AbsenceType> type)
{
    if (!type) {
        return std::nullopt;
    }
    return DailyStudentStatusEntity{QStringLiteral("s"), QStringLiteral("p"), day, type,
                                    std::nullopt,        Instant::epoch()};
}

StudentEventUIModel markerOf(const StudentEventType& type)
{
    return StudentEventUIModel{StudentEventEntity{type.id, QStringLiteral("p"), day, type, Instant::epoch()}};
}

// The grade carries no value, so a badge in the note cases can come from the note alone.
GradeEntity gradeWithNote(std::optional<QString> note)
{
    GradeEntity grade;
    grade.id = QStringLiteral("g");
    grade.studentId = QStringLiteral("p");
    grade.date = day;
    grade.note = std::move(note);
    return grade;
}

TEST(StudentDayFlagsTest, BadgesLettersAndDimmingOfADay)
{
    struct Case
    {
        const char* name;
        std::optional<AbsenceType> absence;
        QList<StudentEventType> markers;
        std::optional<QString> note;
        bool hw;
        bool ma;
        std::optional<QString> letter;
        bool badge;
        double standardOpacity;
    };
    const StudentEventType& homework = StudentEventRegistry::homeworkMissing();
    const StudentEventType& material = StudentEventRegistry::materialMissing();
    // An absence hides the homework marker: the excused pupil has one, yet hw is false, the letter
    // is E and the opacity 0.4. Late does not count as absent, so the material marker stays, there
    // is no letter and the opacity is 1.0. An empty note counts like none.
    const QList<Case> cases = {
        {"empty day", std::nullopt, {}, std::nullopt, false, false, std::nullopt, false, 1.0},
        {"empty note", std::nullopt, {}, QString(), false, false, std::nullopt, false, 1.0},
        {"noted grade", std::nullopt, {}, QStringLiteral("gut mitgearbeitet"), false, false, std::nullopt, true, 1.0},
        {"excused with homework marker",
         AbsenceRegistry::excused(),
         {homework},
         std::nullopt,
         false,
         false,
         QStringLiteral("E"),
         true,
         0.4},
        {"unexcused", AbsenceRegistry::unexcused(), {}, std::nullopt, false, false, QStringLiteral("U"), true, 0.4},
        {"late with material", AbsenceRegistry::late(), {material}, std::nullopt, false, true, std::nullopt, true, 1.0},
        {"present with homework", std::nullopt, {homework}, std::nullopt, true, false, std::nullopt, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<StudentEventUIModel> markers;
        for (const StudentEventType& type : c.markers) {
            markers.append(markerOf(type));
        }
        // Each case passes one grade, even the empty day; without a note that grade must not raise
        // a badge.
        const StudentDayFlags flags = StudentDayFlags::of(markers, {gradeWithNote(c.note)}, statusOf(c.absence));
        EXPECT_EQ(flags.hasHW(), c.hw);
        EXPECT_EQ(flags.hasMA(), c.ma);
        EXPECT_EQ(flags.absenceShortName(), c.letter);
        EXPECT_EQ(flags.hasAnyBadge(), c.badge);
        EXPECT_EQ(flags.dimmedOpacity(SeatingFocusMode::standard), c.standardOpacity);
        // Never faint in the edit mode or the checklist focus.
        EXPECT_EQ(flags.dimmedOpacity(SeatingFocusMode::standard, true), 1.0);
        EXPECT_EQ(flags.dimmedOpacity(SeatingFocusMode::customCheckbox), 1.0);
        // A grade text is given exactly when the pupil is not absent, so a late pupil still shows
        // the 2.
        EXPECT_EQ(flags.visibleGradeText(QStringLiteral("2")).has_value(), !flags.isAbsent());
    }
}

}  // namespace
}  // namespace sorvantik
