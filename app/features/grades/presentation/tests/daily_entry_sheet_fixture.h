/*
 * Gives the daily entry sheet's tests a session over the real repository, with writes they can
 * delay, fail or refuse. The session is bound to `entries`, which wraps `real`; stored() and
 * store() go to `real` directly, so those switches don't disturb a test's own reading and
 * preparation. SetUp adds the pupil, loads the class and builds a session without a window; a test
 * that needs other bindings builds its own with makeSession(). inputs() collects what the sheet is
 * opened with, and doneCalls counts the runs of its callback.
 */
#pragma once

#include "app/core/platform/app_lifecycle.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/router/frame_scheduler.h"
#include "app/core/router/router_providers.h"
#include "app/features/grades/data/daily_entry_repository_impl.h"
#include "app/features/grades/data_providers.h"
#include "app/features/grades/presentation/daily_entry/daily_entry_sheet.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "packages/core/app_error.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>

#include <deque>

namespace sorvantik::test {

// The daily entries of the real repository, each write held back by the next of `delays` (in
// milliseconds), failing while `failing` is set and refused as in read-only mode while `refusing`
// is set: writes that overtake each other or fail show here.
class SheetTestDailyEntries final : public IDailyEntryRepository
{
public:
    explicit SheetTestDailyEntries(std::shared_ptr<IDailyEntryRepository> inner)
        : m_inner(std::move(inner))
    {
    }

    QCoro::Task<void> mutate(QString studentId, CalendarDay date, Change change) override
    {
        // Each call takes one delay from the front, and an empty queue means no wait. With {50, 0}
        // the second write reaches the repository before the first.
        const int delay = delays.empty() ? 0 : delays.front();
        if (!delays.empty()) {
            delays.pop_front();
        }
        // Read before the wait, so a write's outcome is fixed when it starts: a test may change
        // the flags while it is pending, and the inner repository is kept alive until it ends.
        const std::shared_ptr<IDailyEntryRepository> inner = m_inner;
        const bool fail = failing;
        const bool refuse = refusing;
        // Counted before the outcome is known, so failed and refused writes are included.
        ++started;
        if (delay > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        }
        // With both flags set, this error wins over the read-only one.
        if (fail) {
            throw StateError(QStringLiteral("Schreiben abgelehnt"));
        }
        if (refuse) {
            throw ReadonlyModeException();
        }
        co_await inner->mutate(studentId, date, change);
    }

    std::deque<int> delays;
    bool failing = false;
    bool refusing = false;
    int started = 0;

private:
    std::shared_ptr<IDailyEntryRepository> m_inner;
};

// A lifecycle the test hides and resumes.
class SheetTestLifecycle final : public AppLifecycle
{
public:
    SheetTestLifecycle()
        : AppLifecycle(AppLifecycleState::resumed)
    {
    }
    void set(AppLifecycleState state) { report(state); }
};

// A session over the real database and key with the sheet's class 5a (participation scale
// noten_1_6) and the pupil Anna Adler.
class DailyEntrySheetTest : public StudentStorageTest
{
protected:
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        real = std::make_shared<DailyEntryRepositoryImpl>(db, encryption);
        entries = std::make_shared<SheetTestDailyEntries>(real);
        pupil = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
        schoolClass = sorvantik::test::waitFor(classes->getClass(classA));
        // Set on the local copy only; the sheet sees it through inputs(), not through the stored
        // class.
        schoolClass.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
        session = makeSession(nullptr);
    }

    void TearDown() override
    {
        // The session is bound to the database and the encryption of the base fixture, so it must
        // go before they are torn down.
        session.reset();
        StudentStorageTest::TearDown();
    }

    std::unique_ptr<Container> makeSession(QQuickWindow* window, std::vector<Override> extra = {})
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<InMemoryLocalPrefsStore>()),
            dailyEntryRepositoryProvider.overrideWithValue(std::shared_ptr<IDailyEntryRepository>(entries)),
            appLifecycleProvider.overrideWithValue(std::shared_ptr<AppLifecycle>(lifecycle)),
        };
        for (Override& binding : extra) {
            overrides.push_back(std::move(binding));
        }
        // This scheduler follows a window's frames, so a session made without a window, like
        // SetUp's, gets no such binding here.
        if (window != nullptr) {
            overrides.push_back(frameSchedulerProvider.overrideWithValue(
                std::shared_ptr<IFrameScheduler>(std::make_shared<WindowFrameScheduler>(window))));
        }
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        return std::make_unique<Container>(std::move(overrides));
    }

    // Reads the members at the call, so a test can change the pupil, the class or the day until
    // then. The callback captures `this`, so the fixture must outlive the sheet.
    DailyEntrySheet::Inputs inputs(QList<GradeEntity> callerGrades = {})
    {
        return DailyEntrySheet::Inputs{StudentUIModel(studentOf(classA, pupil)), schoolClass, std::move(callerGrades),
                                       day, [this] { ++doneCalls; }};
    }

    // The stored day, read through the real repository without changing it.
    DailyEntry stored()
    {
        std::optional<DailyEntry> seen;
        sorvantik::test::waitFor(real->mutate(pupil, day, [&](const DailyEntry& entry) {
            seen = entry;
            return entry;
        }));
        // If the change function was not called, the result is an entry made from the pupil and
        // the day alone.
        return seen.value_or(DailyEntry(pupil, day));
    }

    // Prepares the day without using up a delay or raising `started`. A missing value is passed on
    // as no grade, not as 0.
    void store(std::optional<int> value, std::optional<QString> note)
    {
        std::optional<Decimal> decimal;
        if (value) {
            decimal = Decimal(*value);
        }
        sorvantik::test::waitFor(
            real->mutate(pupil, day, [&](const DailyEntry& entry) { return entry.withParticipation(note, decimal); }));
    }

    std::shared_ptr<DailyEntryRepositoryImpl> real;
    std::shared_ptr<SheetTestDailyEntries> entries;
    // The session's binding shares this object, so set() on it reaches the sheet's session.
    std::shared_ptr<SheetTestLifecycle> lifecycle = std::make_shared<SheetTestLifecycle>();
    std::unique_ptr<Container> session;
    QString pupil;
    SchoolClassEntity schoolClass;
    // A Monday, which the sheet's day line spells out.
    CalendarDay day = CalendarDay::of(2024, 10, 7);
    int doneCalls = 0;
};

}  // namespace sorvantik::test
