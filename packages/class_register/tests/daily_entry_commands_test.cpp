/*
 * Checks that DailyEntryCommands runs its writes one after another and turns exceptions into
 * outcomes. A command reaches the repository as a change function, which mutate applies to the day
 * it has read before storing the result. SlowDayRepository stretches the gap between read and
 * write, so overlapping commands would be noticed, and its log shows their order. A failed write
 * must leave the day as it was and let the next one in the queue run.
 */
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/tests/grade_test_support.h"
#include "packages/core/app_error.h"
#include "packages/core/readonly_mode_exception.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace sorvantik {
namespace {

using namespace gradetest;
using namespace std::chrono_literals;

// Days in memory; every mutation takes a while between its read and its write, as a database
// transaction does, so overlapping mutations would lose each other's changes.
class SlowDayRepository : public IDailyEntryRepository
{
public:
    // The parameters are taken by value, so they live in the coroutine frame and stay valid across
    // the sleep.
    QCoro::Task<void> mutate(QString studentId, CalendarDay date, Change change) override
    {
        const QString key = studentId + u'@' + date.toIso();
        log.append(QStringLiteral("read ") + key);
        // Copied before the sleep, so a second mutation running in between would start from the
        // same old day. A day not stored yet counts as an empty entry.
        const DailyEntry current = days.count(key) ? days.at(key) : DailyEntry(studentId, date);
        co_await QCoro::sleepFor(5ms);
        if (failNext) {
            // Emptied before the throw, so one mutation fails and the next goes through. The
            // failed one leaves the day alone and logs a read without a wrote.
            auto failure = std::exchange(failNext, nullptr);
            std::rethrow_exception(failure);
        }
        // insert_or_assign needs no default-constructed DailyEntry, which operator[] would.
        days.insert_or_assign(key, change(current));
        log.append(QStringLiteral("wrote ") + key);
    }

    std::map<QString, DailyEntry> days;
    QStringList log;
    std::exception_ptr failNext;
};

struct DailyEntryCommandsFixture : testing::Test
{
    const CalendarDay on = day(QStringLiteral("2024-10-01"));
    std::shared_ptr<SlowDayRepository> repository = std::make_shared<SlowDayRepository>();
    // Built from repository, so it must be declared after it.
    DailyEntryCommands commands{repository};

    // Throws if the day has not been written yet, as at does for a missing key.
    DailyEntry stored() const { return repository->days.at(QStringLiteral("s1@2024-10-01")); }
};

TEST_F(DailyEntryCommandsFixture, WritesStartedTogetherAllLandInOrder)
{
    // All three commands are issued before the first wait. Lateness goes together with a value and
    // a marker, so the final day can hold all three changes and a lost one would be missing from
    // it.
    auto grade = commands.saveParticipation(on, QStringLiteral("gut"), QStringLiteral("s1"), dec("2"));
    auto marker = commands.toggleMarker(on, StudentEventRegistry::homeworkMissing(), QStringLiteral("s1"));
    auto late = commands.setAbsence(QStringLiteral("s1"), on, AbsenceRegistry::late(), true, 5.0);

    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(grade))));
    const WriteOutcome<DayWriteReport> markerOutcome = test::waitFor(std::move(marker));
    ASSERT_TRUE(isWriteOk(markerOutcome));
    EXPECT_EQ(std::get<WriteOk<DayWriteReport>>(markerOutcome).value, DayWriteReport::none);
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(late))));

    // Overlapping commands would show as two reads in a row.
    EXPECT_EQ(repository->log, (QStringList{"read s1@2024-10-01", "wrote s1@2024-10-01", "read s1@2024-10-01",
                                            "wrote s1@2024-10-01", "read s1@2024-10-01", "wrote s1@2024-10-01"}));
    EXPECT_EQ(stored(), DailyEntry(QStringLiteral("s1"), on, dec("2"), QStringLiteral("gut"),
                                   {StudentEventRegistry::homeworkMissing()}, AbsenceRegistry::late(), 5.0));
}

TEST_F(DailyEntryCommandsFixture, ReportsComeBackAndFailuresDoNotStopTheQueue)
{
    test::waitFor(commands.saveParticipation(on, std::nullopt, QStringLiteral("s1"), dec("2")));

    // clearDay is first in the queue and takes the failure. The value 2 therefore survives and the
    // absence has something to clear, so clearedExisting also proves that clearDay changed
    // nothing.
    repository->failNext = std::make_exception_ptr(ReadonlyModeException());
    auto refused = commands.clearDay(QStringLiteral("s1"), on);
    auto absent = commands.setAbsence(QStringLiteral("s1"), on, AbsenceRegistry::unexcused(), true, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<WriteReadonly>(test::waitFor(std::move(refused))));
    const WriteOutcome<DayWriteReport> outcome = test::waitFor(std::move(absent));
    ASSERT_TRUE(isWriteOk(outcome));
    EXPECT_EQ(std::get<WriteOk<DayWriteReport>>(outcome).value, DayWriteReport::clearedExisting);
    EXPECT_EQ(stored(),
              DailyEntry(QStringLiteral("s1"), on, std::nullopt, std::nullopt, {}, AbsenceRegistry::unexcused()));

    // The same command runs twice: the first meets the error and leaves the absence in place, the
    // second finds failNext empty and clears it.
    repository->failNext = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    EXPECT_TRUE(std::holds_alternative<WriteFailure>(test::waitFor(commands.clearAbsence(QStringLiteral("s1"), on))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands.clearAbsence(QStringLiteral("s1"), on))));
    EXPECT_EQ(stored(), DailyEntry(QStringLiteral("s1"), on));
}

TEST_F(DailyEntryCommandsFixture, EachOperationAppliesItsTransition)
{
    const StudentEventType& material = StudentEventRegistry::materialMissing();
    test::waitFor(commands.saveParticipation(on, QStringLiteral("a"), QStringLiteral("s1"), dec("3")));
    // The new note replaces the old one and loses its blanks, while the value 3 stays.
    test::waitFor(commands.mergeNote(on, QStringLiteral(" b "), QStringLiteral("s1")));
    EXPECT_EQ(stored(), DailyEntry(QStringLiteral("s1"), on, dec("3"), QStringLiteral("b")));
    test::waitFor(commands.toggleMarker(on, material, QStringLiteral("s1")));
    // Takes away value and note together; the marker is a separate part of the day and stays.
    test::waitFor(commands.deleteParticipation(QStringLiteral("s1"), on));
    EXPECT_EQ(stored(), DailyEntry(QStringLiteral("s1"), on, std::nullopt, std::nullopt, {material}));
    test::waitFor(commands.removeMarker(on, material, QStringLiteral("s1")));
    EXPECT_EQ(stored(), DailyEntry(QStringLiteral("s1"), on));
}

}  // namespace
}  // namespace sorvantik
