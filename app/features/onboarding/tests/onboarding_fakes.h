/*
 * Test doubles for what the wizard talks to, built so that a test decides when a call ends and
 * with what result. A test sets the public fields, lets the wizard make its call, and then reads
 * what was recorded. Calls that can hang wait on a HeldWait, whose pointer the coroutine copies
 * before it suspends. Time limits run through ManualLimitTimers and pass only when the test fires
 * them.
 */
#pragma once

#include "app/core/network/api_transport.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "app/features/onboarding/onboarding_limits.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/core/async/serial_queue.h"
#include "packages/holidays/i_holiday_sync.h"
#include "packages/school_year/i_school_year_view_commands.h"
#include "packages/sync/sync_orchestrator.h"

#include <QCoroSignal>

#include <chrono>
#include <memory>
#include <vector>

namespace sorvantik::test {

// Opens once the test says so; whoever waits on it waits until then.
class HeldWait
{
public:
    void release()
    {
        // A second release finds the turn open and does nothing, so the signal goes out once per
        // HeldWait. An opened HeldWait cannot be closed again; holding another call takes a new
        // object.
        if (!m_turn->isOpen()) {
            m_turn->open();
        }
    }
    QCoro::Task<void> wait()
    {
        // The coroutine keeps its own reference, so the turn stays alive even if the HeldWait is
        // replaced or destroyed while someone waits.
        const std::shared_ptr<sorvantik::detail::QueueTurn> turn = m_turn;
        // The await below resumes on the next `opened` signal. If the turn opened earlier, that
        // signal is already past and the waiter would hang, hence the check first.
        if (!turn->isOpen()) {
            auto opened = qCoro(turn.get(), &sorvantik::detail::QueueTurn::opened);
            co_await opened;
        }
    }

private:
    std::shared_ptr<sorvantik::detail::QueueTurn> m_turn = std::make_shared<sorvantik::detail::QueueTurn>();
};

// The wizard's limit timers, fired by the test: `fire(limit)` ends every armed wait of that limit.
class ManualLimitTimers
{
public:
    // A timer without a clock. It is active exactly while it holds an action: start stores one,
    // stop and fire take it away, and its place in `armed` stays until the destructor. It keeps a
    // reference to its owner, which must therefore outlive it.
    class Timer final : public SingleShotTimer
    {
    public:
        explicit Timer(ManualLimitTimers& owner)
            : m_owner(owner)
        {
        }
        void start(std::chrono::milliseconds delay, std::function<void()> action) override
        {
            m_delay = delay;
            m_action = std::move(action);
            // Starting a timer again lists it twice. The first entry takes the action when fired
            // and the second then finds the timer inactive, so one start still means one run.
            m_owner.armed.push_back(this);
            ++m_owner.started;
        }
        void stop() override { m_action = nullptr; }
        bool isActive() const override { return static_cast<bool>(m_action); }
        // Removes every entry of this timer, including those left by restarts, so `armed` holds no
        // pointer to a destroyed timer.
        ~Timer() override { std::erase(m_owner.armed, this); }

        std::chrono::milliseconds m_delay{0};
        std::function<void()> m_action;

    private:
        ManualLimitTimers& m_owner;
    };

    LimitTimerFactory factory()
    {
        return [this] { return std::unique_ptr<SingleShotTimer>(std::make_unique<Timer>(*this)); };
    }
    // Whether a wait of that limit is armed now.
    bool waiting(std::chrono::milliseconds limit) const
    {
        // The list also holds timers that were stopped or have fired, so a matching delay alone
        // does not mean that a wait is running.
        for (const Timer* timer : armed) {
            if (timer->m_delay == limit && timer->isActive()) {
                return true;
            }
        }
        return false;
    }
    void fire(std::chrono::milliseconds limit)
    {
        // Walks a copy, because an action may start a timer, and the append to `armed` would
        // invalidate the iterators.
        const std::vector<Timer*> now = armed;
        for (Timer* timer : now) {
            if (timer->m_delay == limit && timer->isActive()) {
                // The action leaves the timer before it runs. The timer is then inactive during
                // the call, and an action that starts the same timer again keeps its new wait.
                auto action = std::exchange(timer->m_action, nullptr);
                action();
            }
        }
    }

    std::vector<Timer*> armed;
    // Waits begun so far, ended or not.
    int started = 0;
};

// The account server's answer to every request: 204 by default; recorded by path.
class ScriptedAccountTransport final : public ApiTransport
{
public:
    int status = 204;
    QStringList paths;
    QCoro::Task<ApiResponse> send(ApiRequest request, std::chrono::milliseconds) override
    {
        paths.append(request.url.path());
        // The status is read per request, so a test can let one attempt fail with 503 and the next
        // succeed with 204.
        ApiResponse reply{status, {}, QByteArray()};
        co_return reply;
    }
};

// Settings that fail, refuse or hang on chosen keys ("country" stands for the region write).
class ScriptedSettings final : public FakeSettingsRepository
{
public:
    QString failingKey;
    QString hangingKey;
    std::shared_ptr<HeldWait> hang = std::make_shared<HeldWait>();
    QStringList written;

    QCoro::Task<void> saveSetting(QString key, QString value) override
    {
        // Waiting comes before refusing: a key set as both hanging and failing waits first and
        // then throws. `written` lists only keys that got past both.
        const std::shared_ptr<HeldWait> gate = hang;
        if (key == hangingKey) {
            co_await gate->wait();
        }
        if (key == failingKey) {
            throw StateError(QStringLiteral("Schreiben verweigert"));
        }
        written.append(key);
        co_await FakeSettingsRepository::saveSetting(key, value);
    }
};

class ScriptedYearView final : public ISchoolYearViewCommands
{
public:
    QStringList switched;
    bool refuse = false;
    QCoro::Task<WriteOutcome<CalendarDay>> switchViewYear(QString label, YearChoiceReason) override
    {
        // A refused switch answers read-only and leaves `switched` as it was.
        if (refuse) {
            co_return WriteOutcome<CalendarDay>(WriteReadonly{});
        }
        switched.append(label);
        co_return WriteOutcome<CalendarDay>(WriteOk<CalendarDay>{CalendarDay::of(2024, 9, 1)});
    }
    QCoro::Task<WriteOutcome<std::optional<QString>>> rolloverIfDue() override
    {
        co_return WriteOutcome<std::optional<QString>>(WriteOk<std::optional<QString>>{std::nullopt});
    }
    QCoro::Task<WriteOutcome<>> acknowledgeRollover(QString) override { co_return WriteOutcome<>(WriteOk<>{}); }
};

// Holiday downloads recorded by year; a download may wait for the gate.
class ScriptedHolidaySync final : public IHolidaySync
{
public:
    QStringList synced;
    HolidaySyncOutcome outcome = HolidaySyncOutcome::ok;
    bool hangs = false;
    std::shared_ptr<HeldWait> gate = std::make_shared<HeldWait>();
    QCoro::Task<HolidaySyncOutcome> syncHolidays(QString label) override
    {
        const std::shared_ptr<HeldWait> waiting = gate;
        if (hangs) {
            co_await waiting->wait();
        }
        // Listed after the wait, so a held download does not appear in `synced` until its gate
        // opens.
        synced.append(label);
        co_return outcome;
    }
    QCoro::Task<bool> ensureHolidaysFor(QString label, std::function<void()> onSyncStart) override
    {
        // This path ignores `hangs` and `outcome`: it reports the start, records the year and
        // answers true.
        if (onSyncStart) {
            onSyncStart();
        }
        synced.append(label);
        co_return true;
    }
    QCoro::Task<void> ensureUpcomingHolidays() override { co_return; }
};

// A synchronisation that runs `during` and may throw.
class ScriptedOrchestrator final : public SyncOrchestrator
{
public:
    int syncs = 0;
    std::function<void()> during;
    QCoro::Task<void> performSync() override
    {
        // Counted before `during` runs, so a synchronisation that throws is counted too.
        ++syncs;
        if (during) {
            during();
        }
        co_return;
    }
    QCoro::Task<bool> hasUnsyncedChanges() override { co_return false; }
    QCoro::Task<int64_t> retryAllQuarantined() override { co_return 0; }
    void dispose() override {}
};

}  // namespace sorvantik::test
