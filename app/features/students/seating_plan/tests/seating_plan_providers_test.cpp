/*
 * Checks what the desks of a seating plan show: the figure of the chosen metric for each pupil,
 * and the participation, markers and status of one day. Tests store pupils, assessments, grades
 * and entries in the session's database, follow the provider under test and wait until its value
 * matches. A followed pointer shows later values too, so the same pointer is read again after each
 * write. Two tests damage stored data by plain SQL, to tell a class without figures and a failed
 * read apart from data that has merely not arrived yet.
 */
#include "app/features/students/seating_plan/seating_plan_providers.h"

#include "app/core/school_year/semester_filter.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/providers.h"
#include "app/features/students/data/daily_student_status_mapper.h"
#include "app/features/students/seating_plan/tests/seating_session_fixture.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/student_event_registry.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/follow_provider.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using DeskLabels = InsertionOrderedMap<QString, DeskLabel>;
using DailyData = InsertionOrderedMap<QString, StudentDailyData>;

// Desk labels and daily data of a class over the real grade, marker and status storage.
class SeatingPlanProvidersTest : public test::SeatingSessionTest
{
protected:
    // The subscription goes into the fixture's list, so the provider stays followed until a test
    // clears the list or TearDown does.
    template<typename P>
    std::shared_ptr<typename P::Value> follow(const P& provider)
    {
        return test::followProvider(*container, provider, subscriptions);
    }

    // Finds the new id by comparing the class's assessment ids before and after the command, since
    // the command's result is only checked for success. An id that was not there before is the new
    // one; if there is none, the test is marked as failed and an empty id comes back.
    QString addAssessment(const QString& name, AssessmentType type, int semester, CalendarDay date)
    {
        const QString ids = QStringLiteral("SELECT id FROM assessments WHERE class_id = ?");
        const QStringList before = texts(ids, {classA});
        EXPECT_TRUE(isWriteOk(test::waitFor(
            container->read(assessmentCommandsProvider)->addAssessment(classA, name, type, semester, date, 1.0))));
        for (const QString& id : texts(ids, {classA})) {
            if (!before.contains(id)) {
                return id;
            }
        }
        ADD_FAILURE() << "no assessment added";
        return {};
    }
    void grade(const QString& assessmentId, const QString& studentId, int value)
    {
        // The std::nullopt stands where an earlier grade could be named, so each call here stores
        // a first grade for the pupil.
        EXPECT_TRUE(
            isWriteOk(test::waitFor(container->read(gradeCommandsProvider)
                                        ->saveAssessmentGrade(assessmentId, std::nullopt, studentId, Decimal(value)))));
    }
    // Formats the expected value through the grading system itself, with a decimal comma and one
    // decimal place, so the tests need not spell out the text of a figure.
    QString figure(int value) const
    {
        return GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"))
            ->formatValue(DecimalSeparator(DecimalSeparator::comma), Decimal(value), 1);
    }
    // Collects the grade texts in the order of the map, so comparing the list checks the order of
    // the desks as well as their figures.
    static QStringList grades(const DeskLabels& labels)
    {
        QStringList figures;
        for (const auto& [id, label] : labels) {
            figures.append(label.grade);
        }
        return figures;
    }
};

TEST_F(SeatingPlanProvidersTest, TheMetricNoneIsEmptyAtOnceAndWatchesNothing)
{
    addStudent(classA, QStringLiteral("Ohne"), QStringLiteral("Zahl"));
    // Read once without waiting: the empty map has to be there on the first read, although the
    // class has a pupil.
    EXPECT_TRUE(container->read(studentMetricsProvider(ClassMetricKey{classA, SeatMetric::none})).isEmpty());
    // Neither the pupil list nor the grades may have been created by that read, which shows that
    // choosing no metric costs no database watching.
    EXPECT_FALSE(container->exists(studentsForClassProvider(classA)));
    EXPECT_FALSE(container->exists(groupedGradesProvider(classA)));
}

TEST_F(SeatingPlanProvidersTest, DesksShowTheFigureOfTheMetricInPupilOrderAndFollowTheSemesterFilter)
{
    const QString graded = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Arndt"));
    const QString empty = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Brandt"));
    // The written assessment lies in semester 1 and the oral one in semester 2, so a filter on one
    // semester hides exactly one of them.
    const QString written =
        addAssessment(QStringLiteral("Arbeit"), AssessmentType::written, 1, CalendarDay::of(2024, 10, 1));
    const QString oral = addAssessment(QStringLiteral("Referat"), AssessmentType::oral, 2, CalendarDay::of(2025, 3, 3));
    grade(written, graded, 2);
    grade(oral, graded, 3);

    struct Case
    {
        SeatMetric metric;
        int semesterFilter;
        QStringList expected;
    };
    // Filter 0 lets both semesters through: written gives the 2 and oral the 3. Filter 2 drops the
    // written grade of semester 1, so that desk falls back to "-", while the oral 3 stays. No
    // participation was entered, so that metric shows "-" for both pupils. Ben has no grades and
    // shows "-" in every case.
    const QList<Case> cases{
        {SeatMetric::written, 0, {figure(2), QStringLiteral("-")}},
        {SeatMetric::oral, 0, {figure(3), QStringLiteral("-")}},
        {SeatMetric::avgParticipation, 0, {QStringLiteral("-"), QStringLiteral("-")}},
        {SeatMetric::written, 2, {QStringLiteral("-"), QStringLiteral("-")}},
        {SeatMetric::oral, 2, {figure(3), QStringLiteral("-")}},
    };
    for (const Case& c : cases) {
        container->notifier(semesterFilterProvider)->setFilter(c.semesterFilter);
        const auto labels = follow(studentMetricsProvider(ClassMetricKey{classA, c.metric}));
        // The size is checked along with the figures because the map may still be empty while
        // pupils and grades load. On failure the message names the metric, the filter and the
        // figures last seen.
        ASSERT_TRUE(test::waitUntil([&] { return labels->size() == 2 && grades(*labels) == c.expected; }))
            << static_cast<int>(c.metric) << " " << c.semesterFilter << " " << grades(*labels).join(u' ').toStdString();
        // Arndt comes before Brandt, and Ben keeps his place although he has no figure.
        EXPECT_EQ(labels->keys(), (QStringList{graded, empty}));
        // Ends this case's subscription before the next one sets another filter, so that earlier
        // metrics are not followed along.
        subscriptions.clear();
    }
}

TEST_F(SeatingPlanProvidersTest, TheParticipationFigureCarriesTheSymbolOfTheParticipationScale)
{
    const QString pupil = addStudent(classA, QStringLiteral("Mit"), QStringLiteral("Arbeit"));
    EXPECT_TRUE(isWriteOk(
        test::waitFor(container->read(dailyEntryCommandsProvider)
                          ->saveParticipation(CalendarDay::of(2025, 3, 10), std::nullopt, pupil, Decimal(1)))));
    // Filter 0 keeps entries of both semesters, so the result does not depend on which semester
    // the March entry falls into.
    container->notifier(semesterFilterProvider)->setFilter(0);
    const auto labels = follow(studentMetricsProvider(ClassMetricKey{classA, SeatMetric::avgParticipation}));
    // Waits for the symbol and not just for the pupil's key, because a label can be there before
    // the participation entry has been read.
    ASSERT_TRUE(test::waitUntil([&] { return labels->contains(pupil) && labels->value(pupil).symbol; }));
    // A single entry of 1 gives an average of 1, for which the scale's symbol is "++". The label
    // carries it beside the figure, not in its place.
    EXPECT_EQ(labels->value(pupil).symbol, QStringLiteral("++"));
    EXPECT_NE(labels->value(pupil).grade, QStringLiteral("-"));
}

TEST_F(SeatingPlanProvidersTest, AClassWithAnUnreadableSchoolYearShowsNoFiguresAndWarns)
{
    addStudent(classA, QStringLiteral("Jahr"), QStringLiteral("Los"));
    // Written straight into the table, so the class row holds a school year that cannot be parsed.
    // This comes before the provider is followed, so it meets the broken value on its first load.
    test::waitFor(
        db->update(QStringLiteral("UPDATE school_classes SET school_year = 'kaputt' WHERE id = ?"), sqlArgs(classA)));
    // Capturing starts before the provider is followed, or the warning could be logged before
    // anyone listens.
    test::LogCapture capture;
    const auto labels = follow(studentMetricsProvider(ClassMetricKey{classA, SeatMetric::total}));
    // A value that is still reloading does not count as loaded, since it may be an older one.
    auto loaded = [&](const auto& provider) {
        const auto value = container->read(provider);
        return value.hasValue() && !value.isLoading();
    };
    // An empty map is also what the labels could show while loading. Waiting until pupils, class,
    // assessments, grades and overrides have all arrived makes the emptiness below a result and
    // not a passing state.
    ASSERT_TRUE(test::waitUntil([&] {
        return loaded(studentsForClassProvider(classA)) && loaded(classProvider(classA))
               && loaded(assessmentsForClassProvider(classA)) && loaded(groupedGradesProvider(classA))
               && loaded(groupedOverridesProvider(classA));
    }));
    EXPECT_TRUE(labels->isEmpty());
#ifndef NDEBUG
    // The log is checked in debug builds only. One line has to carry both the seating tag and the
    // class id, so a warning about another class does not count.
    bool warned = false;
    for (const QString& line : test::LogCapture::lines()) {
        warned = warned || (line.contains(QStringLiteral("[seating] Pultwerte")) && line.contains(classA));
    }
    EXPECT_TRUE(warned);
#endif
}

TEST_F(SeatingPlanProvidersTest, DailyDataHoldsTheDaysParticipationMarkersAndStatusOnly)
{
    const QString pupil = addStudent(classA, QStringLiteral("Tag"), QStringLiteral("Voll"));
    const QString quiet = addStudent(classA, QStringLiteral("Tag"), QStringLiteral("Leer"));
    const CalendarDay day = CalendarDay::of(2025, 3, 10);
    const auto daily = follow(seatingPlanDailyDataProvider(ClassDayKey{classA, day}));
    // Checked without waiting: a day without entries is an empty value at once, not a loading
    // state.
    ASSERT_TRUE(daily->hasValue());
    EXPECT_TRUE(daily->valueOrNull()->isEmpty());

    const std::shared_ptr<DailyEntryCommands> entries = container->read(dailyEntryCommandsProvider);
    EXPECT_TRUE(isWriteOk(test::waitFor(entries->saveParticipation(day, QStringLiteral("gut"), pupil, Decimal(2)))));
    EXPECT_TRUE(isWriteOk(test::waitFor(entries->toggleMarker(day, StudentEventRegistry::homeworkMissing(), pupil))));
    // This marker belongs to the following day and must not show up in the followed day, so the
    // events there have to stay at one.
    EXPECT_TRUE(
        isWriteOk(test::waitFor(entries->toggleMarker(day.next(), StudentEventRegistry::materialMissing(), pupil))));
    EXPECT_TRUE(isWriteOk(
        test::waitFor(entries->setAbsence(pupil, day, AbsenceRegistry::fromId(QStringLiteral("V")), true, 5.0))));
    // A graded assessment on the same day and for the same pupil. Its 4 must stay out of the day's
    // grades, which hold participation alone.
    const QString exam = addAssessment(QStringLiteral("Test"), AssessmentType::written, 2, day);
    grade(exam, pupil, 4);

    // Each write arrives by itself, so the wait asks for all three parts together: one grade, one
    // event and a status. The pupil has no entry before the first of them arrives, hence the check
    // for null.
    ASSERT_TRUE(test::waitUntil([&] {
        const StudentDailyData* data = daily->valueOrNull() ? daily->valueOrNull()->find(pupil) : nullptr;
        return data != nullptr && data->grades.size() == 1 && data->events.size() == 1 && data->status;
    }));
    const StudentDailyData data = daily->valueOrNull()->value(pupil);
    EXPECT_EQ(data.grades.first().note, QStringLiteral("gut"));
    EXPECT_EQ(data.events.first().event.eventType, StudentEventRegistry::homeworkMissing());
    EXPECT_EQ(data.status->lateMinutes, 5.0);
    // A pupil without entries on the day gets no key at all, so readers have to treat an absent
    // key as nothing to show.
    EXPECT_FALSE(daily->valueOrNull()->contains(quiet));
}

TEST_F(SeatingPlanProvidersTest, AFailedStatusReadIsAnErrorNotAPresentPupil)
{
    const QString pupil = addStudent(classA, QStringLiteral("Kaputt"), QStringLiteral("Status"));
    const CalendarDay day = CalendarDay::of(2025, 3, 10);
    const auto daily = follow(seatingPlanDailyDataProvider(ClassDayKey{classA, day}));
    // The text in the encrypted column is no valid cipher, so reading this row fails on
    // decryption. It is inserted after following began, which makes the failure arrive as an
    // update.
    test::waitFor(
        db->insert(QStringLiteral("INSERT INTO daily_student_statuses (id, student_id, date, "
                                  "encrypted_absence_type, updated_at) VALUES ('x', ?, ?, 'kein-chiffrat', 0)"),
                   sqlArgs(pupil, day.toIso())));
    ASSERT_TRUE(test::waitUntil([&] { return daily->hasError() && !daily->isLoading(); }));
    // The earlier empty value must not survive beside the error, or the pupil would look present
    // although the status could not be read.
    EXPECT_FALSE(daily->hasValue());
}

}  // namespace
}  // namespace sorvantik
