/*
 * Checks the row that MatrixRowModel derives for one student from grades, events, day statuses, an
 * optional result and a semester filter. The small builders make the entities, and row() feeds
 * them to derive with a fixed class, student and separator, so each test states just the inputs it
 * cares about. The tests then ask the finished model for day cells, averages and assessment cells.
 */
#include "packages/class_register/grades/matrix_row_model.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/tests/grade_test_support.h"
#include "packages/core/app_error.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;

// Exams and participation share noten_1_6, so a label such as "2" or "3" comes out the same for
// either kind of grade.
SchoolClassEntity sixStepClass()
{
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("c1");
    schoolClass.examGradingSystem = scale(QStringLiteral("noten_1_6"));
    schoolClass.participationSystem = scale(QStringLiteral("noten_1_6"));
    return schoolClass;
}

// The student is fixed to "s1", the one row() derives for. The id joins day and type, so a
// homework and a material marker on one day stay distinct.
StudentEventEntity event(CalendarDay on, const StudentEventType& type)
{
    return StudentEventEntity{QStringLiteral("e-") + on.toIso() + type.id, QStringLiteral("s1"), on, type, Instant()};
}

// Seconds are turned into microseconds, so 20 becomes 20,000,000. The id depends on the day alone:
// two statuses of one day share it and differ only by type and update time.
DailyStudentStatusEntity status(CalendarDay on, const AbsenceType& type, qint64 updatedSeconds = 0)
{
    return DailyStudentStatusEntity{QStringLiteral("st-") + on.toIso(),
                                    QStringLiteral("s1"),
                                    on,
                                    type,
                                    std::nullopt,
                                    Instant::fromEpochMicros(updatedSeconds * 1'000'000)};
}

// With an empty value this makes a grade that carries nothing but its note.
GradeEntity dailyWithNote(const QString& value, CalendarDay on, const QString& note)
{
    GradeEntity grade = dailyGrade(value, on);
    grade.note = note;
    return grade;
}

// Filter 0 keeps both semesters, 1 or 2 keeps just that one. The result is taken by value and
// moved on, since derive is its last user here.
MatrixRowModel row(const QList<GradeEntity>& grades, const QList<StudentEventEntity>& events = {},
                   const QList<DailyStudentStatusEntity>& statuses = {},
                   std::optional<GradeResult> result = std::nullopt, int filter = 0)
{
    QList<GradeUIModel> models;
    for (const GradeEntity& grade : grades) {
        models.append(GradeUIModel(grade));
    }
    return MatrixRowModel::derive(events, models, {}, std::move(result), sixStepClass(), filter,
                                  DecimalSeparator::comma, statuses, QStringLiteral("s1"), yearConfig());
}

// An absence wins over the rest of the day: the excused case stores a grade and both markers, yet
// shows only "E". Being late is no absence, so grade and markers stay visible beside the late
// flag.
TEST(MatrixRowModelTest, DayCellsFollowAbsenceParticipationAndMarkers)
{
    const CalendarDay d = semesterDay(1);
    const StudentEventType& homework = StudentEventRegistry::homeworkMissing();
    const StudentEventType& material = StudentEventRegistry::materialMissing();
    struct Case
    {
        const char* name;
        MatrixRowModel model;
        QString label;
        bool participation;
        // Stays empty for a late student, whose status shows up in the late field instead.
        std::optional<AbsenceType> absence;
        bool late;
        bool homework;
        bool material;
        bool note;
    };
    // A note without a value still counts as participation, while a homework marker alone does
    // not. In the last case the status updated at 20 seconds comes before the one at 10, so taking
    // simply the last entry of the list would give the wrong answer.
    const std::vector<Case> cases{
        {"excused with markers stored",
         row({dailyGrade("2", d)}, {event(d, homework), event(d, material)}, {status(d, AbsenceRegistry::excused())}),
         "E", false, AbsenceRegistry::excused(), false, false, false, false},
        {"a note alone", row({dailyWithNote("", d, "Referat")}), "", true, std::nullopt, false, false, false, true},
        {"only the homework marker", row({}, {event(d, homework)}), "", false, std::nullopt, false, true, false, false},
        {"a participation grade", row({dailyGrade("2", d)}), "2", true, std::nullopt, false, false, false, false},
        {"late with a grade and material",
         row({dailyGrade("3", d)}, {event(d, material)}, {status(d, AbsenceRegistry::late())}), "3", true, std::nullopt,
         true, false, true, false},
        {"nothing", row({}), "", false, std::nullopt, false, false, false, false},
        {"the later of two statuses wins",
         row({}, {}, {status(d, AbsenceRegistry::unexcused(), 20), status(d, AbsenceRegistry::late(), 10)}), "U", false,
         AbsenceRegistry::unexcused(), false, false, false, false},
    };
    // The checks do not stop at the first mismatch, so the case name is added to each of them.
    for (const Case& c : cases) {
        const MatrixDayCell cell = c.model.day(d);
        EXPECT_EQ(cell.label, c.label) << c.name;
        EXPECT_EQ(cell.hasParticipation, c.participation) << c.name;
        EXPECT_EQ(cell.absence, c.absence) << c.name;
        EXPECT_EQ(cell.isLate, c.late) << c.name;
        EXPECT_EQ(cell.homeworkMissing, c.homework) << c.name;
        EXPECT_EQ(cell.materialMissing, c.material) << c.name;
        EXPECT_EQ(cell.hasNote, c.note) << c.name;
    }
}

TEST(MatrixRowModelTest, AveragesRoundHalvesAwayFromZeroWithOneDecimal)
{
    // Without a result the average is a dash and no kind counts as manual.
    EXPECT_EQ(row({}).totalAverage(), "-");
    EXPECT_FALSE(row({}).isManual(GradeOverrideKind::total));
    GradeResult result;
    result.total = dec("2.25");
    result.written = dec("2.24");
    // Oral is marked as overridden but has no value. The text is therefore "-" while isManual is
    // still true: the two are answered independently.
    result.overriddenKinds = {GradeOverrideKind::oral};
    const MatrixRowModel model = row({}, {}, {}, result);
    EXPECT_EQ(model.totalAverage(), "2,3");
    EXPECT_EQ(model.writtenAverage(), "2,2");
    EXPECT_EQ(model.oralAverage(), "-");
    EXPECT_TRUE(model.isManual(GradeOverrideKind::oral));
    // Total has a value but is not among the overridden kinds, so having an average does not make
    // it manual.
    EXPECT_FALSE(model.isManual(GradeOverrideKind::total));
}

TEST(MatrixRowModelTest, AssessmentCellsAndTheSemesterFilter)
{
    const AssessmentEntity first = assessment(QStringLiteral("a1"), AssessmentType::written, 1);
    const AssessmentEntity second = assessment(QStringLiteral("a2"), AssessmentType::written, 2);
    // One grade lies in the first semester; the empty assessment grade and the daily grade lie in
    // the second.
    const QList<GradeEntity> grades{assessmentGrade(first, "2"), assessmentGrade(second, ""),
                                    dailyGrade("3", semesterDay(2))};
    const MatrixRowModel all = row(grades);
    EXPECT_EQ(all.assessmentValue(first), "2");
    // An existing grade without a value shows the same dash as a missing one; only
    // assessmentGrade, checked next, tells them apart.
    EXPECT_EQ(all.assessmentValue(second), "-");
    EXPECT_TRUE(all.assessmentGrade(second).has_value());
    // Filter 1 drops the grades of the second semester, so one of the three remains and the second
    // assessment no longer finds its grade.
    const MatrixRowModel firstHalf = row(grades, {}, {}, std::nullopt, 1);
    EXPECT_EQ(firstHalf.grades().size(), 1);
    EXPECT_FALSE(firstHalf.assessmentGrade(second).has_value());
    EXPECT_EQ(row(grades, {}, {}, std::nullopt, 2).day(semesterDay(2)).label, "3");

    // A second daily grade on the same day under its own id. One cell cannot show both, and the
    // model answers with a StateError instead of picking one.
    GradeEntity twin = dailyGrade("4", semesterDay(2));
    twin.id = QStringLiteral("twin");
    // The expectation spans deriving and reading, so it holds wherever in that chain the error is
    // raised. The cast only discards the unused cell.
    EXPECT_THROW((void)row({dailyGrade("3", semesterDay(2)), twin}).day(semesterDay(2)), StateError);
}

}  // namespace
}  // namespace sorvantik
