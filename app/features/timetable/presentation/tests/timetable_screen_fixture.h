/*
 * Extends the dialog fixture to the timetable screen by putting time and WebUntis under the test's
 * control. Its overrides replace the clock, the date, the sync port and the timers, so a week
 * change waits on a clock that moves only when step() is called, and the resulting calls can be
 * read from the noting port. Clock and date come from the same `now`, which has to be set before
 * SetUp runs.
 */
#pragma once

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/features/timetable/presentation/tests/timetable_dialogs_fixture.h"
#include "app/features/timetable/presentation/timetable_screen.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "tests/support/manual_clock.h"

#include <QDateTime>

#include <chrono>
#include <utility>
#include <vector>

namespace sorvantik::test {

// Timers on a stepped clock: each fires once the clock has passed its time.
class SteppedTimers
{
public:
    // Signs itself up with its owner when built and off when destroyed, so the owner lists exactly
    // the timers that exist. It keeps a reference, so the owner must outlive it.
    class Timer final : public SingleShotTimer
    {
    public:
        explicit Timer(SteppedTimers& owner)
            : m_owner(owner)
        {
            m_owner.m_armed.push_back(this);
        }
        ~Timer() override { std::erase(m_owner.m_armed, this); }
        void start(std::chrono::milliseconds delay, std::function<void()> action) override
        {
            // The due time counts from the stepped clock, and a second start() replaces both time
            // and action. After start(300 ms) at 0, two steps of 200 ms fire it once, at 400.
            m_due = m_owner.m_now + delay;
            m_action = std::move(action);
        }
        // Only drops the action; the timer stays on the list and can be started again.
        void stop() override { m_action = nullptr; }
        bool isActive() const override { return static_cast<bool>(m_action); }

    private:
        friend class SteppedTimers;
        SteppedTimers& m_owner;
        std::chrono::milliseconds m_due{0};
        std::function<void()> m_action;
    };

    WeekSyncTimers factory()
    {
        // The factory holds `this`, so it must not be used after the SteppedTimers object is gone.
        // In the fixture TearDown destroys the container first.
        return [this] { return std::unique_ptr<SingleShotTimer>(std::make_unique<Timer>(*this)); };
    }
    void step(std::chrono::milliseconds by)
    {
        m_now += by;
        // Works on a copy because an action may create or destroy timers, which changes the list.
        // A timer created during a step has to wait for the next one.
        const std::vector<Timer*> now = m_armed;
        for (Timer* timer : now) {
            // The search comes first because the copy may still name a timer that an earlier
            // action destroyed; only one still on the list may be looked into.
            if (std::find(m_armed.begin(), m_armed.end(), timer) != m_armed.end() && timer->isActive()
                && timer->m_due <= m_now) {
                // The action is taken out before it runs. That makes the timer inactive during the
                // call, and an action that starts it again keeps its new action.
                std::exchange(timer->m_action, nullptr)();
            }
        }
    }

private:
    std::chrono::milliseconds m_now{0};
    std::vector<Timer*> m_armed;
};

// A WebUntis port that notes each week synchronisation and answers at once.
class NotingUntis final : public IWebUntisSync
{
public:
    struct Call
    {
        bool force = false;
        std::optional<CalendarDay> target;
        friend bool operator==(const Call&, const Call&) = default;
    };

    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool force, std::optional<CalendarDay> target) override
    {
        // Noted before the answer, so the list holds the calls in the order in which they were
        // made.
        calls.append(Call{force, target});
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

    QList<Call> calls;
};

// The dialogs' session with the app clock at `now` (Monday 6 October 2025, 10:00, unless a test
// says otherwise), a WebUntis port that notes its calls, the week-change pause on stepped timers,
// and a holiday on Wednesday 8 October.
class TimetableScreenTest : public TimetableDialogsTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        const SchoolYearConfigSet configs = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
        Holidays holidays{configs.of(QStringLiteral("25/26")), {}};
        holidays.holidays.append(HolidayEntity{QStringLiteral("h1"), QStringLiteral("Ferientag"),
                                               DaySpan(d("2025-10-08"), d("2025-10-08")), QStringLiteral("25/26")});
        // The clock was built with the default time, so it is set again here in case a test has
        // changed `now` since.
        clock->setLocal(now);
        return {
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
            todayProvider.overrideWithValue(CalendarDay::fromDateTime(now)),
            untisFetchSiteProvider.overrideWithValue(std::make_shared<UntisFetchSite>(UntisFetchOnDevice{})),
            webUntisSyncPortProvider.overrideWithValue(std::shared_ptr<IWebUntisSync>(untis)),
            sessionLifeProvider.overrideWithValue(life),
            weekSyncTimersProvider.overrideWithValue(timers.factory()),
            holidaysOfYearProvider(QStringLiteral("25/26")).overrideWithValue(AsyncValue<Holidays>::data(holidays)),
        };
    }

    // Reads from the container, so it works only after SetUp.
    std::shared_ptr<TimetableNavController> nav() { return container->notifier(timetableNavProvider); }

    // Must stay declared before `clock`, whose initial value is computed from it.
    QDateTime now = QDateTime(QDate(2025, 10, 6), QTime(10, 0));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromDateTime(now));
    std::shared_ptr<NotingUntis> untis = std::make_shared<NotingUntis>();
    std::shared_ptr<SessionLife> life = std::make_shared<SessionLife>();
    SteppedTimers timers;
};

}  // namespace sorvantik::test
