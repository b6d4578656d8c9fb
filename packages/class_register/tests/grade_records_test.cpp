/*
 * Checks the value rules around grades: wire ids and labels, the semester a grade counts for,
 * finding the single grade of an assessment or day, overrides per student and scope, and the scope
 * a semester filter stands for. Inputs come from the shared builders, whose defaults are student
 * s1 and a first semester ending on 31 January 2025. Where a message matters, the call sits in a
 * try block followed by ADD_FAILURE, so that a call that does not throw fails the test.
 */
#include "packages/class_register/grades/assessment_type.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/class_register/grades/overrides/override_target_policy.h"
#include "packages/class_register/tests/grade_test_support.h"
#include "packages/core/app_error.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using namespace gradetest;
using Kind = GradeOverrideKind;
using Scope = GradeScope;

TEST(AssessmentTypeTest, WireIdsLabelsAndUnknownIds)
{
    EXPECT_EQ(toWire(AssessmentType::written), "written");
    EXPECT_EQ(toWire(AssessmentType::oral), "oral");
    EXPECT_EQ(label(AssessmentType::written), "Schriftlich");
    // The label has a no-break space between the two parts of the abbreviation; a plain space
    // would not compare equal.
    EXPECT_EQ(label(AssessmentType::oral), QString::fromUtf8("Mündlich (z.\u00a0B. Referat)"));
    EXPECT_EQ(toString(AssessmentType::oral), "AssessmentType.oral");
    EXPECT_EQ(fromWire<AssessmentType>("written"), AssessmentType::written);
    EXPECT_EQ(fromWire<AssessmentType>("oral"), AssessmentType::oral);
    // Ids match exactly: another case, a German word and the empty string are all rejected, and
    // the message ends with the rejected text.
    for (const char* unknown : {"Oral", "muendlich", ""}) {
        try {
            fromWire<AssessmentType>(unknown);
            ADD_FAILURE() << unknown;
        } catch (const FormatException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Unbekannter AssessmentType: ") + unknown);
        }
    }
}

TEST(GradeEntityTest, SemesterIsStoredOrFollowsTheDate)
{
    const auto w2 = assessment("w2", AssessmentType::written, 2);
    // Stored semester 2 wins although 1 October 2024 lies in the first semester.
    auto assessmentGradeInAutumn = assessmentGrade(w2, "3");
    assessmentGradeInAutumn.date = day("2024-10-01");
    EXPECT_EQ(assessmentGradeInAutumn.semesterIn(yearConfig()), 2);
    // Daily grades from the builder store no semester, so the date decides. The end day still
    // belongs to the first semester: 31 January gives 1, 1 February gives 2.
    EXPECT_EQ(dailyGrade("3", day("2025-01-31")).semesterIn(yearConfig()), 1);
    EXPECT_EQ(dailyGrade("3", day("2025-02-01")).semesterIn(yearConfig()), 2);
    // The same day falls into semester 1 once the end moves to 28 February, so the result depends
    // on the configuration passed in.
    EXPECT_EQ(dailyGrade("3", day("2025-02-01")).semesterIn(yearConfig("2025-02-28")), 1);
}

TEST(GradeLookupTest, AtMostOneGradePerAssessmentOrDay)
{
    const auto w1 = assessment("w1", AssessmentType::written, 1);
    const auto w2 = assessment("w2", AssessmentType::written, 1);
    // Falls on 1 October 2024, the same day as w1 and w2. The last grade in the list is one day
    // later.
    const GradeEntity onFirst = dailyGrade("2", semesterDay(1));
    const QList<GradeEntity> grades{assessmentGrade(w1, "3"), onFirst, dailyGrade("4", semesterDay(1, 1))};

    EXPECT_EQ(GradeLookup::forAssessment(grades, "w1"), assessmentGrade(w1, "3"));
    EXPECT_EQ(GradeLookup::forAssessment(grades, "w2"), std::nullopt);
    EXPECT_EQ(GradeLookup::dailyOn(grades, semesterDay(1)), onFirst);
    // The assessment grade shares the day but is no daily grade.
    EXPECT_EQ(GradeLookup::dailyOn({assessmentGrade(w2, "1")}, w2.date), std::nullopt);
    // Without a day the list may hold only one daily grade; the assessment grade beside it is
    // skipped.
    EXPECT_EQ(GradeLookup::daily({assessmentGrade(w1, "3"), onFirst}), onFirst);
    EXPECT_EQ(GradeLookup::daily({}), std::nullopt);

    const QString twice = QString::fromUtf8("Zwei Noten, wo der lokale UNIQUE höchstens eine zulässt");
    // Same day, different values: the lookup must report the conflict rather than pick the 2 or
    // the 5.
    const QList<GradeEntity> doubled{onFirst, dailyGrade("5", semesterDay(1))};
    try {
        GradeLookup::dailyOn(doubled, semesterDay(1));
        ADD_FAILURE();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), twice);
    }
    // The list has daily grades on 1 and 2 October. That is fine for dailyOn, which looks at one
    // day, but too many for daily.
    EXPECT_THROW(GradeLookup::daily(grades), StateError);
    EXPECT_THROW(GradeLookup::forAssessment({assessmentGrade(w1, "3"), assessmentGrade(w1, "4")}, "w1"), StateError);
}

TEST(GradeOverridesTest, ForStudentKeepsThatStudentAndTheFilteredScope)
{
    const QList<GradeOverrideEntity> all{
        gradeOverride(Scope::semester1, Kind::total, "2"),
        gradeOverride(Scope::semester2, Kind::oral, "3"),
        gradeOverride(Scope::year, Kind::participation, "4"),
        gradeOverride(Scope::semester2, Kind::total, "5", std::nullopt, "s2"),
    };
    // Filter 0 keeps all three scopes. The total of s2 in semester 2 must not appear beside the
    // oral override of s1.
    const GradeOverrides whole = GradeOverrides::forStudent(all, 0, "s1");
    EXPECT_EQ(whole.kindsIn(Scope::semester1), GradeOverrideKinds{Kind::total});
    EXPECT_EQ(whole.kindsIn(Scope::semester2), GradeOverrideKinds{Kind::oral});
    EXPECT_EQ(whole.kindsIn(Scope::year), GradeOverrideKinds{Kind::participation});

    // Filter 2 drops the year as well as the first semester. A pair without an override gives a
    // null pointer, so check entry() before reading through it.
    const GradeOverrides second = GradeOverrides::forStudent(all, 2, "s1");
    EXPECT_EQ(second.entry(Scope::semester2, Kind::oral)->value, dec("3"));
    EXPECT_EQ(second.entry(Scope::semester1, Kind::total), nullptr);
    EXPECT_EQ(second.entry(Scope::year, Kind::participation), nullptr);

    // The only override of s2 is in semester 2, so filter 1 leaves nothing.
    EXPECT_TRUE(GradeOverrides::forStudent(all, 1, "s2").isEmpty());
    EXPECT_TRUE(GradeOverrides::forStudent({}, 0, "s1").isEmpty());
    EXPECT_EQ(GradeOverrides::forStudent(all, 1, "s2"), GradeOverrides());
}

TEST(GradeOverridesTest, TheLastOverrideOfAPairWinsAndKindsKeepTheirOrder)
{
    // The total is given twice, first 2 and then 4, and the later one must replace the earlier.
    const GradeOverrides overrides(
        {gradeOverride(Scope::year, Kind::total, "2"), gradeOverride(Scope::year, Kind::oral, "3"),
         gradeOverride(Scope::year, Kind::total, "4"), gradeOverride(Scope::year, Kind::participation, "5")});
    EXPECT_EQ(overrides.entry(Scope::year, Kind::total)->value, dec("4"));
    const GradeOverrideKinds kinds = overrides.kindsIn(Scope::year);
    // Given as total, oral, participation, but listed as oral, participation, total: the order
    // does not depend on the input.
    EXPECT_EQ(QList<GradeOverrideKind>(kinds.begin(), kinds.end()),
              (QList<GradeOverrideKind>{Kind::oral, Kind::participation, Kind::total}));
    EXPECT_TRUE(overrides.kindsIn(Scope::semester1).empty());
}

TEST(OverrideTargetPolicyTest, SemesterFilterToScope)
{
    EXPECT_EQ(OverrideTargetPolicy::resolve(0), Scope::year);
    EXPECT_EQ(OverrideTargetPolicy::resolve(1), Scope::semester1);
    EXPECT_EQ(OverrideTargetPolicy::resolve(2), Scope::semester2);
    // The values just outside both ends of the accepted range 0 to 2.
    for (const int invalid : {3, -1}) {
        try {
            OverrideTargetPolicy::resolve(invalid);
            ADD_FAILURE() << invalid;
        } catch (const FormatException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Semester muss 1 oder 2 sein, war: %1").arg(invalid));
        }
    }
}

}  // namespace
}  // namespace sorvantik
