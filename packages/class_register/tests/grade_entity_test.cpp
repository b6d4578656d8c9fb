/*
 * Checks equality and hashing of GradeEntity by changing one aspect of a fully filled sample at a
 * time. Each changed copy must differ from the sample and, through a shared set, from all the
 * other changed copies.
 */
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/tests/grade_test_support.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

using namespace gradetest;

// Sets every optional field, so that the reset() calls below are real changes. With an empty note,
// for example, the change named note would leave the grade equal to the sample.
GradeEntity sample()
{
    GradeEntity grade;
    grade.id = QStringLiteral("g1");
    grade.studentId = QStringLiteral("s1");
    grade.assessmentId = QStringLiteral("a1");
    grade.date = day(QStringLiteral("2025-03-04"));
    grade.value = dec(QStringLiteral("2.4"));
    grade.note = QStringLiteral("nachgeschrieben");
    grade.semester = 2;
    grade.gradingSystemId = QStringLiteral("grades_1_6");
    grade.updatedAt = Instant::fromEpochMicros(1'700'000'000'000'000);
    return grade;
}

// Grades are kept in sets and compared to tell a changed row from an unchanged one: every field counts,
// and the same value written differently is the same grade.
TEST(GradeEntityTest, EqualGradesHashAlikeAndEveryFieldTellsGradesApart)
{
    GradeEntity sameValueOtherText = sample();
    sameValueOtherText.value = dec(QStringLiteral("2.40"));
    EXPECT_EQ(sameValueOtherText, sample());
    EXPECT_EQ(qHash(sameValueOtherText), qHash(sample()));

    // A new field of the entity needs an entry here and a value in sample(), or nothing checks
    // that it counts.
    const std::pair<const char*, std::function<void(GradeEntity&)>> changes[] = {
        {"id", [](GradeEntity& g) { g.id = QStringLiteral("g2"); }},
        {"student", [](GradeEntity& g) { g.studentId = QStringLiteral("s2"); }},
        {"daily instead of assessment", [](GradeEntity& g) { g.assessmentId.reset(); }},
        {"date", [](GradeEntity& g) { g.date = day(QStringLiteral("2025-03-05")); }},
        {"value", [](GradeEntity& g) { g.value = dec(QStringLiteral("2.5")); }},
        {"note only", [](GradeEntity& g) { g.value.reset(); }},
        {"note", [](GradeEntity& g) { g.note.reset(); }},
        {"semester", [](GradeEntity& g) { g.semester = 1; }},
        {"grading system", [](GradeEntity& g) { g.gradingSystemId = QStringLiteral("points_0_15"); }},
        {"updated", [](GradeEntity& g) { g.updatedAt = Instant::fromEpochMicros(1); }},
    };
    QSet<GradeEntity> all{sample()};
    for (const auto& [field, change] : changes) {
        // Names the change in a failure message, as the loop body is the same for all of them.
        SCOPED_TRACE(field);
        GradeEntity changed = sample();
        change(changed);
        EXPECT_NE(changed, sample());
        all.insert(changed);
    }
    // Ten changes and the sample give 11 entries. A smaller set means that two different changes
    // produced equal grades, which the comparison with the sample alone would not show.
    EXPECT_EQ(all.size(), int(std::size(changes)) + 1);
}

}  // namespace
}  // namespace sorvantik
