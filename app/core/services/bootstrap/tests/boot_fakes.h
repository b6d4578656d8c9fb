/*
 * Supplies the neighbours of the bootstrap service as in-memory fakes with settable answers. The
 * fakes built with a journal append an entry before they answer or fail, so a test can compare the
 * order of calls across services, including calls that threw. Their public fields are read at the
 * moment of a call, which lets a test change an answer between two steps. Gate and Latch hold a
 * step in flight: the gate lets it continue from a later turn of the event loop, the latch from
 * inside the releasing call.
 */
#pragma once

#include "packages/access/i_access_enforcement.h"
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/access/access_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/provider_kinds.h"
#include "packages/sync/clock/sync_clock.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_sync_connectivity.h"

#include <QCoroTimer>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace sorvantik::test {

// Every fake writes what it was asked into one journal, so tests can check the order.
using Journal = std::shared_ptr<QStringList>;

// Holds an awaited step until the test opens it.
struct Gate
{
    bool open = true;
    // Polls once per millisecond and needs a running event loop while closed; an open gate passes
    // without suspending. The coroutine reads this object on each turn, so the gate has to outlive
    // the wait.
    QCoro::Task<void> pass() const
    {
        while (!open) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
    }
};

// Holds an awaiting coroutine until release() resumes it, inside that very call: the way an
// aborted network request completes inside the abort. Copies share one state.
class Latch
{
public:
    // Once released, the latch stays released, and later awaits go straight through.
    bool await_ready() const noexcept { return m_state->released; }
    // There is room for one handle, so one coroutine may wait on a latch and its copies at a time.
    void await_suspend(std::coroutine_handle<> handle) const noexcept { m_state->waiting = handle; }
    void await_resume() const noexcept {}
    void release() const
    {
        // Set before resuming, so the resumed coroutine does not suspend again if it awaits the
        // same latch.
        m_state->released = true;
        // The handle is taken out before it is resumed. A second release(), even one made from
        // within the resumed coroutine, then finds nothing and cannot resume it twice.
        if (auto handle = std::exchange(m_state->waiting, {})) {
            handle.resume();
        }
    }

private:
    struct State
    {
        std::coroutine_handle<> waiting;
        bool released = false;
    };
    // Shared by the copies, so releasing one copy wakes a coroutine that awaits another.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Delays reads alone; writing is inherited unchanged, so a test can store a token without regard
// to the gate.
class GatedSecureStore final : public InMemorySecureStore
{
public:
    explicit GatedSecureStore(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key, SecureItemAttributes attributes) override
    {
        auto wait = m_gate->pass();
        co_await wait;
        // Looked up after the gate has opened, so the answer is the store's content at that time
        // and not at the time of the call.
        auto value = InMemorySecureStore::read(key, attributes);
        co_return co_await value;
    }

private:
    std::shared_ptr<Gate> m_gate;
};

class FakeAccess final : public IAccessEnforcement
{
public:
    explicit FakeAccess(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    QCoro::Task<void> loadFromCache() override
    {
        m_journal->append(QStringLiteral("access.loadFromCache"));
        // Thrown inside a coroutine, so the error is kept in the task and reaches the caller when
        // it awaits the result, as a failure of real asynchronous work would.
        if (failLoad) {
            throw StateError(QStringLiteral("Zugriffsstatus nicht lesbar"));
        }
        co_return;
    }
    QCoro::Task<void> refresh() override
    {
        m_journal->append(QStringLiteral("access.refresh"));
        co_return;
    }
    // This call and the two below leave no journal entry, so a test cannot tell from the journal
    // whether they were made.
    QCoro::Task<bool> applyServerStatus(AccessStatusRef, std::optional<QString>) override { co_return false; }
    QCoro::Task<void> resetForAccountSwitch() override { co_return; }
    QCoro::Task<void> acceptConsent(std::optional<QString>, std::optional<QString>) override { co_return; }
    bool failLoad = false;

private:
    Journal m_journal;
};

class FakeClassInventory final : public IClassInventory
{
public:
    explicit FakeClassInventory(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    Stream<QSet<QString>> watchYearsWithClasses() override { return {}; }
    QCoro::Task<QString> schoolYearOf(QString) override { co_return QString(); }
    QCoro::Task<QList<ClassRef>> classRefs() override { co_return QList<ClassRef>{}; }
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope&) override { co_return QList<ClassRef>{}; }
    // An entry is written for each count, which is how a test sees that a restore is followed by a
    // second one.
    QCoro::Task<int> classCount() override
    {
        m_journal->append(QStringLiteral("classes.count"));
        if (failure) {
            std::rethrow_exception(failure);
        }
        const int n = classes;
        co_return n;
    }
    int classes = 0;
    // Empty means that counting works. Once set it stays, and each later count fails in the same
    // way.
    std::exception_ptr failure;

private:
    Journal m_journal;
};

class FakeOrchestrator final : public SyncOrchestrator
{
public:
    FakeOrchestrator(Journal journal, std::function<void()> duringSync)
        : m_journal(std::move(journal))
        , m_duringSync(std::move(duringSync))
    {
    }
    // Journals the call, runs the test's callback, and then waits if a latch is set. An exception
    // from the callback ends the synchronisation before the wait.
    QCoro::Task<void> performSync() override
    {
        m_journal->append(QStringLiteral("sync.performSync"));
        // An empty std::function would throw when called, so a fake without a callback skips this
        // step.
        if (m_duringSync) {
            m_duringSync();
        }
        // The copy lives in the coroutine's own frame and shares the latch state, so the wait does
        // not lean on the orchestrator's member while that object is being disposed.
        if (const std::optional<Latch> running = m_running) {
            co_await *running;
        }
    }
    QCoro::Task<bool> hasUnsyncedChanges() override { co_return false; }
    QCoro::Task<int64_t> retryAllQuarantined() override { co_return 0; }
    // Disposing aborts a running synchronisation.
    void dispose() override
    {
        // Without a latch there is nothing to abort. With one, the waiting synchronisation and
        // whatever awaits it continue before release() returns.
        if (m_running) {
            m_running->release();
        }
    }
    // From now on a synchronisation runs until the orchestrator is disposed.
    void runUntilDisposed() { m_running = Latch(); }

private:
    std::optional<Latch> m_running;
    Journal m_journal;
    std::function<void()> m_duringSync;
};

class FakeWebUntis final : public IWebUntisSync
{
public:
    explicit FakeWebUntis(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    // The week sync is the one call of this fake that is journalled; the others return fixed
    // results.
    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool, std::optional<CalendarDay>) override
    {
        m_journal->append(QStringLiteral("webuntis.sync"));
        co_return UntisFresh{};
    }
    QCoro::Task<UntisSyncResult> fetchTimegrid() override { co_return UntisFresh{}; }
    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int) override { co_return std::nullopt; }
    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString, UntisProgress) override
    {
        co_return ImportSessionEnded{};
    }
    QCoro::Task<FullYearImport> syncFullYear(QString, UntisProgress, SchoolYearConfigSet) override
    {
        co_return FullYearImport{YearUnknownAtUntis{},
                                 DaySpan(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31))};
    }
    QCoro::Task<void> testCredentials(QString, QString, QString, QString) override { co_return; }

private:
    Journal m_journal;
};

// Commands and queries share one object, so the fixture can put the same instance behind both
// providers and set write outcomes and notices in one place.
class FakeSchoolYearView final : public ISchoolYearViewCommands, public ISchoolYearViewQueries
{
public:
    explicit FakeSchoolYearView(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    QCoro::Task<WriteOutcome<CalendarDay>> switchViewYear(QString label, YearChoiceReason) override
    {
        m_journal->append(QStringLiteral("schoolYear.switch:") + label);
        co_return WriteBusy{};
    }
    Stream<std::optional<ActiveYearState>> watchActiveYear() override
    {
        // A listener gets a single "no active year" at once and nothing after it. The empty
        // function says that cancelling needs no work.
        return Stream<std::optional<ActiveYearState>>::create(
            [](StreamSink<std::optional<ActiveYearState>> sink) -> std::function<void()> {
                sink.add(std::nullopt);
                return {};
            });
    }
    QCoro::Task<std::optional<ActiveYearState>> readActiveYear() override { co_return std::nullopt; }
    QCoro::Task<WriteOutcome<std::optional<QString>>> rolloverIfDue() override
    {
        m_journal->append(QStringLiteral("schoolYear.rolloverIfDue"));
        // The outcome is copied into the coroutine before it is returned, so the test's setting
        // remains for the next call.
        WriteOutcome<std::optional<QString>> outcome = rollover;
        co_return outcome;
    }
    QCoro::Task<WriteOutcome<>> acknowledgeRollover(QString label) override
    {
        m_journal->append(QStringLiteral("schoolYear.acknowledge:") + label);
        WriteOutcome<> outcome = acknowledge;
        co_return outcome;
    }
    QCoro::Task<std::optional<QString>> pendingRolloverNotice() override
    {
        m_journal->append(QStringLiteral("schoolYear.pendingRolloverNotice"));
        // Checked after the journal entry, so an unreadable notice still counts as having been
        // asked for.
        if (noticeUnreadable) {
            throw StateError(QStringLiteral("Hinweis nicht lesbar"));
        }
        std::optional<QString> label = notice;
        co_return label;
    }

    // By default the write succeeds with no label, which stands for a check that found no change
    // of year due.
    WriteOutcome<std::optional<QString>> rollover = WriteOk<std::optional<QString>>{std::nullopt};
    WriteOutcome<> acknowledge = WriteOk<>{};
    std::optional<QString> notice;
    bool noticeUnreadable = false;

private:
    Journal m_journal;
};

class FakeRetentionQueries final : public IRetentionQueries
{
public:
    explicit FakeRetentionQueries(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    QCoro::Task<RetentionState> loadState() override
    {
        m_journal->append(QStringLiteral("retention.loadState"));
        RetentionState copy = state;
        co_return copy;
    }
    // Mode and time are ignored: whatever the test puts into scope is eligible, so the decision
    // under test rests on the state, the clocks and the relay.
    QCoro::Task<RetentionScope> findEligible(RetentionMode, Instant) override
    {
        m_journal->append(QStringLiteral("retention.findEligible"));
        RetentionScope copy = scope;
        co_return copy;
    }
    RetentionState state{std::nullopt, AskAfterYears{3}};
    RetentionScope scope;

private:
    Journal m_journal;
};

class FakeSyncClock final : public SyncClock
{
public:
    QString clientId() const override { return QStringLiteral("device-1"); }
    // Fixed at the epoch and independent of the fixture's manual clock; tests steer server time
    // through seen.
    Instant now() const override { return Instant::epoch(); }
    QCoro::Task<bool> observe(std::optional<QString>, Instant) override { co_return true; }
    QCoro::Task<void> learnServerTime(Instant, Instant, Instant) override { co_return; }
    QCoro::Task<void> requireAligned() override { co_return; }
    QCoro::Task<std::optional<Instant>> lastServerTime() override
    {
        std::optional<Instant> copy = seen;
        co_return copy;
    }
    // Empty until a test sets it, meaning that no server time is known.
    std::optional<Instant> seen;
};

}  // namespace sorvantik::test
