/*
 * Turns holiday actions into tasks that end in a WriteOutcome. Ensuring a year builds its outcome
 * itself, while the other commands hand a lambda to run() of the base class. Each method first
 * copies the shared pointer it needs, so the service or download object outlives this command
 * object if work is still under way.
 */
#include "packages/holidays/holiday_commands.h"

#include "packages/holidays/holiday_sync_exception.h"

namespace sorvantik {

QCoro::Task<WriteOutcome<bool>> HolidayCommands::ensureHolidaysFor(QString label, std::function<void()> onSyncStart)
{
    // Not through run(): a screen waiting for a year's holidays is never told "busy".
    const std::shared_ptr<IHolidaySync> sync = m_sync;
    try {
        auto ensuring = sync->ensureHolidaysFor(label, std::move(onSyncStart));
        const bool downloaded = co_await std::move(ensuring);
        co_return WriteOk<bool>{downloaded};
    } catch (...) {
        auto error = std::current_exception();
        // Prefers the stack trace carried by the exception; the current one is only the fallback
        // and shows this handler, not the place of the throw.
        auto stack = carriedStackTrace(error);
        WriteFailure failure{error, stack ? std::move(*stack) : StackTrace::current()};
        co_return failure;
    }
}

QCoro::Task<WriteOutcome<>> HolidayCommands::syncHolidays(QString label)
{
    const std::shared_ptr<IHolidaySync> sync = m_sync;
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine frame,
    // so the action is moved into run() and must stay alive there until its task has finished.
    auto action = [sync, label]() -> QCoro::Task<void> {
        auto syncing = sync->syncHolidays(label);
        const HolidaySyncOutcome outcome = co_await std::move(syncing);
        // The download reports failures as outcomes, so they are turned into exceptions here to
        // count as failures of the command. Read-only comes first because it has its own exception
        // type.
        if (outcome == HolidaySyncOutcome::readonly) {
            throw ReadonlyModeException();
        }
        if (outcome != HolidaySyncOutcome::ok) {
            throw HolidaySyncException(outcome);
        }
    };
    // A fresh key per call: a second download is never busy (the controller shares the request).
    return run(std::move(action), EntrancyKey::fresh());
}

QCoro::Task<WriteOutcome<>> HolidayCommands::suppress(HolidayEntity holiday)
{
    const std::shared_ptr<HolidayService> service = m_service;
    // Captured by value, because the method's parameter and local pointer are gone once it
    // returns. No key is passed, unlike in syncHolidays, and the same holds for the three commands
    // below.
    return run([service, holiday] { return service->suppress(holiday); });
}

QCoro::Task<WriteOutcome<>> HolidayCommands::unsuppress(HolidayEntity holiday)
{
    const std::shared_ptr<HolidayService> service = m_service;
    return run([service, holiday] { return service->unsuppress(holiday); });
}

QCoro::Task<WriteOutcome<>> HolidayCommands::deleteHoliday(HolidayEntity holiday)
{
    const std::shared_ptr<HolidayService> service = m_service;
    return run([service, holiday] { return service->deleteHoliday(holiday); });
}

QCoro::Task<WriteOutcome<>> HolidayCommands::addHoliday(QString name, DaySpan span, QString label)
{
    const std::shared_ptr<HolidayService> service = m_service;
    return run([service, name, span, label] { return service->addHoliday(name, span, label); });
}

}  // namespace sorvantik
