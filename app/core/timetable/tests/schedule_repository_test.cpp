/*
 * Runs the timetable's commands, service and repository against a real encrypted database and
 * checks both what they report and what ends up in the tables. Lessons are seeded through the
 * repository, changed through the commands, and read back as entities, raw columns or outbox
 * counts. Changes made behind the commands' back, such as by another device, are played with plain
 * SQL. Database calls are coroutines the tests block on with waitFor, while stream deliveries are
 * awaited with waitUntil.
 */
#include "app/core/timetable/schedule_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "packages/timetable/schedule_overlap_exception.h"
#include "packages/timetable/schedule_unit_exception.h"
#include "packages/timetable/timetable_commands.h"

#include "app/core/timetable/tests/timetable_test_ports.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace sorvantik {
namespace {

CalendarDay d(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

// Both ends are Mondays and both count, so a weekly Monday lesson takes place five times: on 1, 8,
// 15, 22 and 29 September.
const DaySpan kSeptember(d("2025-09-01"), d("2025-09-29"));

// The repository over the main database file with the full schema, foreign keys on and the real
// field encryption; two classes of 25/26 and one of 24/25. The commands run over it with the
// class's year and the bounds as stand-ins.
class ScheduleRepositoryTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture sets up db and encryption, so it has to run before the lines below use
        // them.
        EncryptedDatabaseTest::SetUp();
        // Lessons refer to these rows by foreign key, so they must exist before the first store().
        // The fourth value is the school year, by which the week view picks its classes.
        for (const char* row : {"('c1', 'n', NULL, '25/26', 50, 50, 50, 'e', 'p', NULL, NULL, 1)",
                                "('c2', 'n', NULL, '25/26', 50, 50, 50, 'e', 'p', NULL, NULL, 1)",
                                "('old', 'n', NULL, '24/25', 50, 50, 50, 'e', 'p', NULL, NULL, 1)"}) {
            test::waitFor(db->insert(QStringLiteral("INSERT INTO school_classes VALUES ") + QString::fromLatin1(row)));
        }
        repository = std::make_shared<ScheduleRepositoryImpl>(db, encryption);
        service = std::make_shared<TimetableService>(repository, std::make_shared<test::TimetableClassYear>(),
                                                     std::make_shared<test::TimetableCountryBounds>());
        commands = std::make_shared<TimetableCommands>(service);
    }

    // Stores a lesson through the repository and returns it as read back.
    ScheduleEntity store(const QString& classId, int weekday, int period, int duration, DaySpan validity,
                         int interval = 1)
    {
        // The call that stores the lesson is not asked for the new id, so the new row is found by
        // comparing the ids from before and after.
        const QStringList before = ids();
        ScheduleEntity lesson;
        lesson.dayOfWeek = weekday;
        lesson.period = period;
        lesson.duration = duration;
        lesson.validity = validity;
        lesson.intervalWeeks = interval;
        // The decision ignores the lessons it is handed, so no overlap is checked here. The first
        // list of the changes holds the rows to add; the other two stay empty.
        ScheduleDecision decide = [lesson](const QList<ScheduleEntity>&) { return ScheduleChanges{{lesson}, {}, {}}; };
        test::waitFor(repository->changeClassSchedules(classId, decide));
        for (const ScheduleEntity& schedule : all(classId)) {
            if (!before.contains(schedule.id)) {
                return schedule;
            }
        }
        // GoogleTest's fatal ASSERT macros need a function that returns void, so the failure is
        // recorded here and the test goes on with an empty lesson.
        ADD_FAILURE() << "nothing stored";
        return {};
    }
    // Reads through the repository and so decrypts the rows. It throws when a row cannot be read,
    // which the tests on damaged rows rely on.
    QList<ScheduleEntity> all(const QString& classId = QStringLiteral("c1"))
    {
        return test::waitFor(repository->getSchedulesForClass(classId));
    }
    QStringList ids() { return texts(QStringLiteral("SELECT id FROM schedules ORDER BY id")); }
    // Reads the column as it is stored, so period and duration come back as cipher text. The
    // column name is joined into the SQL because SQL cannot bind a name as a parameter; the id is
    // bound. An unknown id gives an empty string.
    QString column(const QString& name, const QString& id)
    {
        return texts(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM schedules WHERE id = ?"), {id}).value(0);
    }
    // One string per row, for comparing the table before and after a command. As updated_at is
    // included, a row rewritten with the same values but a new time stamp would show up as well.
    QStringList rowsAsStored()
    {
        return texts(QStringLiteral("SELECT id || period || duration || valid_from || "
                                    "valid_until || updated_at FROM schedules ORDER BY id"));
    }
    // Called after the seeding, so that a later outboxCount() covers only what the command under
    // test has logged.
    void clearOutbox() { test::waitFor(db->remove(QStringLiteral("DELETE FROM sync_mutations_log"))); }
    // The failure a command ended with, as its message; "" for WriteOk.
    static QString failureOf(const WriteOutcome<>& outcome)
    {
        if (std::holds_alternative<WriteOk<>>(outcome)) {
            return {};
        }
        // Another outcome, such as WriteBusy, must not pass for success, so it gets a text of its
        // own.
        if (!std::holds_alternative<WriteFailure>(outcome)) {
            return QStringLiteral("kein WriteFailure");
        }
        // The failure wraps an exception, and rethrowing it is how its message is reached. An
        // exception that is not an AppError leaves this function and fails the test.
        try {
            std::get<WriteFailure>(outcome).rethrow();
        } catch (const AppError& error) {
            return error.message();
        }
        return QStringLiteral("?");
    }
    // Listens to one week until a list has arrived and returns the received lists as sorted
    // "class:start" texts. The callers expect exactly one list, so a further one that came in by
    // then fails the comparison too.
    QList<QStringList> weekOf(const char* monday, const QString& label)
    {
        // Declared before the subscription and therefore destroyed after it, because the callback
        // writes into this list.
        QList<QList<ScheduleEntity>> lists;
        auto subscription =
            service->watchSchedulesForWeek(d(monday), label).listen([&](const QList<ScheduleEntity>& schedules) {
                lists.append(schedules);
            });
        EXPECT_TRUE(test::waitUntil([&] { return !lists.isEmpty(); }));
        QList<QStringList> result;
        for (const auto& list : lists) {
            QStringList classes;
            for (const ScheduleEntity& schedule : list) {
                classes.append(schedule.classId + QLatin1Char(':') + schedule.validity.start().toIso());
            }
            // The texts are sorted so that the tests do not depend on the order of lessons within
            // a list.
            classes.sort();
            result.append(classes);
        }
        return result;
    }

    // Kept beside the commands so that tests can seed and read lessons without going through the
    // commands' rules.
    std::shared_ptr<ScheduleRepositoryImpl> repository;
    std::shared_ptr<TimetableService> service;
    std::shared_ptr<TimetableCommands> commands;
};

// Period 7 and duration 3 differ on purpose: if the two columns were mixed up, the values read
// back would show it.
TEST_F(ScheduleRepositoryTest, PeriodAndDurationAreCipherTextBoundToTheirRow)
{
    const ScheduleEntity first = store(QStringLiteral("c1"), 1, 7, 3, kSeptember);
    const ScheduleEntity second = store(QStringLiteral("c1"), 2, 2, 1, kSeptember);
    EXPECT_EQ(first.period, 7);
    EXPECT_EQ(first.duration, 3);
    const QString period = column(QStringLiteral("period"), first.id);
    // The context is made of the row's id and the column name. The same context is needed to open
    // the text again, which is what ties a cipher text to its place.
    EXPECT_EQ(encryption->decryptField(period, context(first.id, "schedules.period")), QStringLiteral("7"));
    EXPECT_EQ(
        encryption->decryptField(column(QStringLiteral("duration"), first.id), context(first.id, "schedules.duration")),
        QStringLiteral("3"));
    EXPECT_NE(period, QStringLiteral("7"));

    // A cipher text moved to another row does not open there, and the whole read fails.
    test::waitFor(db->update(QStringLiteral("UPDATE schedules SET period = ? WHERE id = ?"), period, second.id));
    EXPECT_ANY_THROW(all());
}

// The watch is opened while both rows are still readable, so it first delivers a list of two and
// then meets the damage.
TEST_F(ScheduleRepositoryTest, UnreadableRowsFailTheWholeReadAndEndAWatch)
{
    const ScheduleEntity lesson = store(QStringLiteral("c1"), 1, 2, 1, kSeptember);
    store(QStringLiteral("c1"), 2, 2, 1, kSeptember);
    QList<int> sizes;
    int errors = 0;
    bool ended = false;
    auto subscription = repository->watchAllSchedulesForClass(QStringLiteral("c1"))
                            .listen([&](const QList<ScheduleEntity>& list) { sizes.append(int(list.size())); },
                                    [&](std::exception_ptr) { ++errors; }, [&] { ended = true; });
    // Without this wait the first read might already find a damaged row, and sizes would stay
    // empty.
    ASSERT_TRUE(test::waitUntil([&] { return sizes == QList<int>{2}; }));

    // Digits are all a stored number may hold.
    for (const char* text : {"x", " 2", "+2", ""}) {
        // The text is encrypted for its own row and column, so a wrong context is not what makes
        // the read fail.
        const QString cipher =
            encryption->encryptField(QString::fromLatin1(text), context(lesson.id, "schedules.period"));
        test::waitFor(db->update(QStringLiteral("UPDATE schedules SET period = ? WHERE id = ?"), cipher, lesson.id));
        EXPECT_ANY_THROW(all()) << text;
    }
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    // Four damaging updates give a single error, because the watch ends with the first one and no
    // longer follows the later ones.
    EXPECT_EQ(errors, 1);
    // No list of one arrived either: the readable second lesson is not delivered on its own.
    EXPECT_EQ(sizes, QList<int>{2});

    // A validity that ends before it begins.
    test::waitFor(db->update(QStringLiteral("UPDATE schedules SET period = ?, valid_from = '2025-10-01' WHERE id = ?"),
                             encryption->encryptField(QStringLiteral("2"), context(lesson.id, "schedules.period")),
                             lesson.id));
    // The period is set to a readable 2 again, so what fails here is the span from 1 October back
    // to 29 September.
    EXPECT_ANY_THROW(all());
}

TEST_F(ScheduleRepositoryTest, TheWeekShowsTheLessonsOfTheYearValidInIt)
{
    store(QStringLiteral("c1"), 1, 1, 1, kSeptember);
    store(QStringLiteral("c2"), 1, 1, 1, DaySpan(d("2025-10-05"), d("2026-07-31")));
    store(QStringLiteral("old"), 1, 1, 1, DaySpan(d("2000-01-01"), d("2100-01-01")));
    // The week runs from Monday 29 September to Sunday 5 October. The lesson of c1 ends on its
    // first day and that of c2 begins on its last, so both bounds count. Only the validity is
    // compared with the week: c2's lesson is on a Monday and first takes place on 6 October, yet
    // it is listed.
    EXPECT_EQ(weekOf("2025-09-29", QStringLiteral("25/26")),
              QList<QStringList>{(QStringList{QStringLiteral("c1:2025-09-01"), QStringLiteral("c2:2025-10-05")})});
    // The lesson of c1 ended a week earlier. The one of "old" is valid here as well, but its class
    // belongs to 24/25.
    EXPECT_EQ(weekOf("2025-10-06", QStringLiteral("25/26")),
              QList<QStringList>{(QStringList{QStringLiteral("c2:2025-10-05")})});
    // The reverse case: c1 has a valid lesson in this week, but the label selects the class of
    // 24/25.
    EXPECT_EQ(weekOf("2025-09-22", QStringLiteral("24/25")),
              QList<QStringList>{(QStringList{QStringLiteral("old:2000-01-01")})});
}

TEST_F(ScheduleRepositoryTest, SeriesOperationsWriteOnlyWhatChanges)
{
    const ScheduleEntity lesson = store(QStringLiteral("c1"), 1, 2, 1, kSeptember);
    // A fixed old time stamp, so that a later write to the row can be told by a different value.
    test::waitFor(db->update(QStringLiteral("UPDATE schedules SET updated_at = 1000")));
    clearOutbox();
    const QString period = column(QStringLiteral("period"), lesson.id);

    // Onto its own place: nothing written, not even updated_at.
    EXPECT_EQ(failureOf(test::waitFor(commands->moveSeries(lesson, 1, 2, 1))), QString());
    EXPECT_EQ(outboxCount(), 0);
    EXPECT_EQ(column(QStringLiteral("updated_at"), lesson.id), QStringLiteral("1000"));

    // Only the duration: the period keeps its cipher text.
    EXPECT_EQ(failureOf(test::waitFor(commands->moveSeries(lesson, 1, 2, 2))), QString());
    EXPECT_EQ(column(QStringLiteral("period"), lesson.id), period);
    EXPECT_NE(column(QStringLiteral("updated_at"), lesson.id), QStringLiteral("1000"));
    // One changed row gives one outbox entry.
    EXPECT_EQ(outboxCount(), 1);
    EXPECT_EQ(all().first().duration, 2);

    // Split and merge back: the first row's id stays, the other row is gone.
    EXPECT_EQ(failureOf(test::waitFor(commands->splitIntoSingles(lesson))), QString());
    // The lesson passed in still has duration 1, as it was first read, while the stored row has 2.
    // Getting two rows shows that the split works from the stored row and not from the caller's
    // copy.
    EXPECT_EQ(all().size(), 2);
    EXPECT_EQ(failureOf(test::waitFor(commands->mergeWithNext(lesson))), QString());
    EXPECT_EQ(ids(), QStringList{lesson.id});
    EXPECT_EQ(all().first().duration, 2);
}

TEST_F(ScheduleRepositoryTest, AFaultAfterTheFirstWriteLeavesEveryRowAsItWas)
{
    const ScheduleEntity lesson = store(QStringLiteral("c1"), 1, 2, 1, kSeptember);
    const QStringList before = rowsAsStored();
    // The continuation's insert fails after the shortening was written.
    test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER refuse_insert BEFORE INSERT ON main.schedules "
                                             "BEGIN SELECT RAISE(ABORT, 'injected'); END")));
    // Taking 15 September out of the middle needs two writes: the stored row is shortened and a
    // second row is inserted for the Mondays after it. The trigger refuses the insert, so the
    // transaction has to take back the shortening as well.
    EXPECT_NE(failureOf(test::waitFor(commands->deleteSingleOccurrence(lesson, d("2025-09-15")))), QString());
    EXPECT_EQ(rowsAsStored(), before);
    test::waitFor(db->execute(QStringLiteral("DROP TRIGGER refuse_insert")));
    // The same call succeeds once the trigger is gone, which shows that the trigger alone made it
    // fail.
    EXPECT_EQ(failureOf(test::waitFor(commands->deleteSingleOccurrence(lesson, d("2025-09-15")))), QString());
    // One row now covers 1 and 8 September, the other 22 and 29 September.
    EXPECT_EQ(all().size(), 2);
}

TEST_F(ScheduleRepositoryTest, DecisionsSeeTheRowsAsStoredWhenTheirTransactionRuns)
{
    // A slow write (a sync import, say) stores a lesson on Monday, period 4, while an add of
    // Monday 3–4 waits behind it: the add sees it and stores nothing.
    auto slow = [&](DbScope& scope) -> QCoro::Task<void> {
        const QString id = QStringLiteral("sync-row");
        co_await scope.insert(
            QStringLiteral("INSERT INTO schedules (id, class_id, day_of_week, interval_weeks, period, duration, "
                           "valid_from, valid_until, updated_at, is_manual_override) "
                           "VALUES (?, 'c1', 1, 1, ?, ?, '2025-09-01', '2026-07-31', 1, 0)"),
            id, encryption->encryptField(QStringLiteral("4"), context(id, "schedules.period")),
            encryption->encryptField(QStringLiteral("1"), context(id, "schedules.duration")));
        // Keeps the transaction open for a while after its insert, so that the add below has to
        // wait for it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    };
    // A QCoro task starts when it is called, so the transaction is under way before the add
    // begins. The lambda has a name because a coroutine lambda reads its captures from the lambda
    // object, which must still exist when the coroutine resumes.
    auto writing = db->transaction(slow);
    // Two periods from period 3 cover 3 and 4, so the add meets the sync row in period 4 on the
    // Mondays from 8 September on.
    auto adding = commands->addSchedule(QStringLiteral("c1"), 1, 3, 2, d("2025-09-08"),
                                        ScheduleRecurrence{1, RecurrenceEnd::schoolYearEnd, std::nullopt});
    // A second timetable write while the first waits is refused.
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(commands->deleteWholeSeries(ScheduleEntity{}))));
    test::waitFor(std::move(writing));
    // Had the add judged by the lessons present when it was called, it would have found none and
    // stored its own.
    EXPECT_EQ(failureOf(test::waitFor(std::move(adding))), ScheduleOverlapException().message());
    EXPECT_EQ(ids(), QStringList{QStringLiteral("sync-row")});
}

// The caller holds a lesson that reaches to 29 September, while the stored row stops earlier. The
// commands have to judge by the stored row, where 15 and 22 September no longer exist, instead of
// writing the old span back.
TEST_F(ScheduleRepositoryTest, APartialDeleteOfAVanishedLessonWritesNothing)
{
    const ScheduleEntity lesson = store(QStringLiteral("c1"), 1, 2, 1, kSeptember);
    // Another device shortened the series to its first two Mondays.
    test::waitFor(db->update(QStringLiteral("UPDATE schedules SET valid_until = '2025-09-08'")));
    clearOutbox();
    const QString gone = QStringLiteral("Die Stunde gibt es nicht mehr.");
    EXPECT_EQ(failureOf(test::waitFor(commands->deleteSingleOccurrence(lesson, d("2025-09-15")))), gone);
    EXPECT_EQ(failureOf(test::waitFor(commands->deleteThisAndFuture(lesson, d("2025-09-22")))), gone);
    // A refused command must leave no trace for the sync either.
    EXPECT_EQ(outboxCount(), 0);
    EXPECT_EQ(all().first().validity, DaySpan(d("2025-09-01"), d("2025-09-08")));

    // Deleted elsewhere: the whole-series delete still succeeds, a split says it is gone.
    test::waitFor(db->remove(QStringLiteral("DELETE FROM schedules")));
    EXPECT_EQ(failureOf(test::waitFor(commands->deleteWholeSeries(lesson))), QString());
    EXPECT_EQ(failureOf(test::waitFor(commands->splitIntoSingles(lesson))), gone);
}

TEST_F(ScheduleRepositoryTest, AddResolvesTheRecurrenceInTheClassYear)
{
    // A single lesson: one day, every week, entered by hand.
    EXPECT_EQ(failureOf(test::waitFor(commands->addSchedule(QStringLiteral("c1"), 1, 2, 1, d("2025-09-08"),
                                                            ScheduleRecurrence::defaults()))),
              QString());
    const ScheduleEntity single = all().first();
    EXPECT_EQ(single.validity, DaySpan(d("2025-09-08"), d("2025-09-08")));
    EXPECT_EQ(single.intervalWeeks, 1);
    EXPECT_TRUE(single.isManualOverride);
    // A class that does not exist is refused by the foreign key.
    EXPECT_NE(failureOf(test::waitFor(commands->addSchedule(QStringLiteral("nope"), 1, 2, 1, d("2025-09-08"),
                                                            ScheduleRecurrence::defaults()))),
              QString());
}

}  // namespace
}  // namespace sorvantik
