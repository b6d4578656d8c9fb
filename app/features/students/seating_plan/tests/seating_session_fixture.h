/*
 * Gives seating plan tests a session container over the storage fixture's database and encryption,
 * with a fixed today. The open method follows the controller, the pupils and the room elements of
 * class A and passes each loaded list on to the controller, then waits until the plan is filled.
 * Tests then act through the controller and read its state, or look into the database to see what
 * was stored. Everything shares one container and one list of subscriptions, which TearDown takes
 * apart before the database goes.
 */
#pragma once

#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "app/features/students/seating_plan/seating_plan_providers.h"
#include "packages/core/app_error.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"

#include <gtest/gtest.h>

namespace sorvantik::test {

// One day after the lesson day that SeatingLessonDays reports, so a test can tell today from the
// last lesson.
inline const CalendarDay seatingToday = CalendarDay::of(2025, 3, 15);

// Stands in for the timetable with fixed answers: the last lesson was on 14 March 2025 and every
// day may be selected. Built with true, it fails when asked for the last lesson day.
class SeatingLessonDays final : public ILessonDayQueries
{
public:
    explicit SeatingLessonDays(bool unreadable = false)
        : m_unreadable(unreadable)
    {
    }
    QCoro::Task<CalendarDay> getMostRecentValidLessonDate(QString, std::optional<CalendarDay>) override
    {
        if (m_unreadable) {
            // The function is a coroutine because of its co_return, so the error is held in the
            // task and reaches the caller on awaiting, not at the call.
            throw StateError(QStringLiteral("Stundenplan nicht lesbar"));
        }
        co_return CalendarDay::of(2025, 3, 14);
    }
    Stream<CalendarDay> watchMostRecentValidLessonDate(QString) override { return {}; }
    QCoro::Task<std::function<bool(CalendarDay)>> getSelectableLessonDayPredicate(QString, CalendarDay) override
    {
        co_return [](CalendarDay) { return true; };
    }

private:
    bool m_unreadable;
};

// The seating plan of a class in a session over the real database and key, driven as the screen
// drives it: every pupil and element list goes to the controller.
class SeatingSessionTest : public StudentStorageTest
{
protected:
    // The base goes first, because makeSession binds the database and encryption it sets up.
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        container = makeSession({});
    }
    void TearDown() override
    {
        // Edits a test left unsaved are stored now, not by a task that outlives the database.
        if (container->exists(seatingPlanControllerProvider(classA))) {
            sorvantik::test::waitFor(plan()->saveAllPositions());
        }
        // Listeners go before the container they belong to, and the container before the database
        // its providers read from.
        subscriptions.clear();
        container.reset();
        StudentStorageTest::TearDown();
    }

    // Builds a container of its own on each call, over the same database and encryption but with a
    // fresh preferences store. The bindings in extra go in last, after those of the fixture and
    // the composition root.
    std::unique_ptr<Container> makeSession(std::vector<Override> extra)
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<InMemoryLocalPrefsStore>()),
            todayProvider.overrideWithValue(seatingToday),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        for (Override& binding : extra) {
            overrides.push_back(std::move(binding));
        }
        return std::make_unique<Container>(std::move(overrides));
    }

    // Opens the plan and waits until the seeded board and teacher's desk and the pupils are shown.
    void open(int pupils = 0)
    {
        // The controller is followed first, so it is already there when the two listeners below
        // pass their lists to it. The listener itself has nothing to do.
        subscriptions.push_back(container->listen(seatingPlanControllerProvider(classA),
                                                  [](const SeatingPlanState*, const SeatingPlanState&) {}));
        subscriptions.push_back(
            container->listen(studentsForClassProvider(classA), [this](const AsyncValue<QList<StudentUIModel>>*,
                                                                       const AsyncValue<QList<StudentUIModel>>& next) {
                // Skips a list that is still reloading, so the controller is not fed an outdated
                // one.
                if (next.valueOrNull() && !next.isLoading()) {
                    plan()->initPositions(*next.valueOrNull());
                }
            }));
        subscriptions.push_back(
            container->listen(roomElementsProvider(classA), [this](const AsyncValue<QList<RoomElementEntity>>*,
                                                                   const AsyncValue<QList<RoomElementEntity>>& next) {
                if (next.valueOrNull() && !next.isLoading()) {
                    plan()->initElements(*next.valueOrNull());
                }
            }));
        // The number given must equal the pupils of the class, seated or not, because unplaced
        // pupils have a key as well. A timeout ends open() but not the calling test, which
        // continues with its next line.
        ASSERT_TRUE(sorvantik::test::waitUntil(
            [&] { return state().elementPositions.size() == 2 && state().localPositions.size() == pupils; }));
    }
    // Stops following the plan while the container lives on, as when the screen is left during a
    // session.
    void close() { subscriptions.clear(); }

    std::shared_ptr<SeatingPlanController> plan() { return container->notifier(seatingPlanControllerProvider(classA)); }
    SeatingPlanState state() { return container->read(seatingPlanControllerProvider(classA)); }
    std::optional<XyPos> shown(const QString& id) { return state().localPositions.value(id); }

    template<typename T>
    T await(QCoro::Task<T> task)
    {
        return sorvantik::test::waitFor(std::move(task));
    }

    // Counts all rows of the mutation log, so tests compare the number before and after an action.
    qint64 outbox() { return count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")); }
    QStringList outboxTables() { return texts(QStringLiteral("SELECT DISTINCT table_name FROM sync_mutations_log")); }

    // Every later update of the table fails until allowWrites.
    void failWrites(const QString& table)
    {
        // The trigger fires on updates alone; inserts and deletes still pass. ABORT undoes the
        // failing statement. The table name is part of the SQL text because SQLite cannot bind
        // identifiers, and it also names the trigger, so several tables can fail at once but each
        // just once at a time.
        sorvantik::test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER fail_") + table
                                             + QStringLiteral(" BEFORE UPDATE ON ") + table
                                             + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END")));
    }
    void allowWrites(const QString& table)
    {
        // The temp prefix names the schema that a TEMP trigger lives in.
        sorvantik::test::waitFor(db->execute(QStringLiteral("DROP TRIGGER temp.fail_") + table));
    }

    // The ids of the seeded board and teacher's desk are the class id plus a fixed suffix.
    QString boardId() const { return classA + QStringLiteral(":tafel"); }
    QString deskId() const { return classA + QStringLiteral(":pult"); }

    // Declared before the subscriptions: members are destroyed in reverse order, so the
    // subscriptions end first even if TearDown does not run.
    std::unique_ptr<Container> container;
    std::vector<Subscription> subscriptions;
};

}  // namespace sorvantik::test
