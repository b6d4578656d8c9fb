/*
 * Switches the viewed school year for a screen and makes sure the year's holidays are present,
 * reporting through toasts and the log. Both public functions take what they need from the
 * container before their first wait and hold the screen through a QPointer, since either may be
 * gone when the coroutine resumes. Holiday work from both runs through ensureWith; the switch
 * detaches it, while ensureHolidaysForYear waits for it.
 */
#include "app/shared/active_school_year/active_school_year.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/providers.h"
#include "app/core/utils/mounted.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

#include <memory>

namespace sorvantik {

namespace {

// The holiday port as read before the first wait: after it, the container may be gone.
struct HolidayPort
{
    std::shared_ptr<IHolidayCommands> commands;
    // Set when reading the provider threw; ensureWith logs it in place of a download.
    std::exception_ptr unreadable;
};

HolidayPort holidayPortOf(Container& container)
{
    // The exception is kept instead of passed on, so a missing holiday service cannot stop the
    // year switch that asked for the port.
    try {
        return HolidayPort{container.read(holidayCommandsProvider), nullptr};
    } catch (...) {
        return HolidayPort{nullptr, std::current_exception()};
    }
}

bool shown(const QPointer<QObject>& context)
{
    return context && isMounted(context.data());
}

QCoro::Task<WriteOutcome<bool>> ensureOutcome(std::shared_ptr<IHolidayCommands> commands, QString label,
                                              std::function<void()> onSyncStart)
{
    // Turns exceptions, whether thrown by the call or by the awaited task, into a WriteFailure, so
    // ensureWith handles one kind of result.
    try {
        auto ensuring = commands->ensureHolidaysFor(label, std::move(onSyncStart));
        co_return co_await ensuring;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const auto stack = carriedStackTrace(error);
        // Prefers the trace carried by the exception; the current one only shows this catch block.
        co_return WriteFailure{error, stack ? *stack : StackTrace::current()};
    }
}

QCoro::Task<void> ensureWith(QPointer<QObject> context, HolidayPort port, QString label)
{
    const QString year = QStringLiteral("Ferien für ") + label;
    if (!port.commands) {
        AppLogger::warn(year + QStringLiteral(" nicht geprüft: der Ferien-Dienst ist nicht erreichbar"),
                        LogArea::holidays, port.unreadable);
        co_return;
    }
    // Shared with the callback, which may be copied and called after a suspension. It records the
    // start even when the screen is gone and no toast appears.
    auto started = std::make_shared<bool>(false);
    auto onSyncStart = [context, started, label] {
        *started = true;
        if (shown(context)) {
            SnackbarHelper::showInfo(QStringLiteral("Erstelle Ferienkalender für ") + label + QStringLiteral("…"));
        }
    };
    auto ensuring = ensureOutcome(port.commands, label, onSyncStart);
    const WriteOutcome<bool> outcome = co_await ensuring;
    if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
        AppLogger::warn(year + QStringLiteral(" konnten nicht geladen werden"), LogArea::holidays, failure->error);
    }
    // Checked again after the wait. The log line above is written either way; only the toasts need
    // a screen.
    if (!shown(context)) {
        co_return;
    }
    // A value of true gives the success toast. A value of false or a failure gives the error toast
    // only if a download had started: false without a start means cached holidays and stays
    // silent.
    if (const auto* ok = std::get_if<WriteOk<bool>>(&outcome); ok && ok->value) {
        SnackbarHelper::showSuccess(year + QStringLiteral(" synchronisiert."));
    } else if (*started) {
        SnackbarHelper::showError(year + QStringLiteral(" konnten nicht geladen werden."));
    }
}

}  // namespace

QCoro::Task<bool> switchActiveSchoolYear(QObject* context, Container& container, QString label, YearChoiceReason reason)
{
    const QPointer<QObject> guarded = context;
    const std::shared_ptr<ISchoolYearViewCommands> commands = container.read(schoolYearViewCommandsProvider);
    // Read before the wait even though it is only used after a successful switch, because the
    // container may be gone by then.
    HolidayPort holidays = holidayPortOf(container);
    auto switching = commands->switchViewYear(label, reason);
    const WriteOutcome<CalendarDay> outcome = co_await switching;
    // The caller still learns whether the year was switched, but neither feedback nor holiday
    // loading follows.
    if (!shown(guarded)) {
        co_return isWriteOk(outcome);
    }
    if (isWriteOk(outcome)) {
        // Detached, so the answer does not wait for a download; the task owns its port, label and
        // guarded pointer.
        detach(ensureWith(guarded, std::move(holidays), label), LogArea::holidays, QStringLiteral("Ferienabgleich"));
        co_return true;
    }
    handleWriteOutcome(guarded.data(), outcome, QStringLiteral("Schuljahr konnte nicht gewechselt werden."));
    co_return false;
}

QCoro::Task<void> ensureHolidaysForYear(QObject* context, Container& container, QString label)
{
    auto ensuring = ensureWith(QPointer<QObject>(context), holidayPortOf(container), label);
    co_await ensuring;
}

}  // namespace sorvantik
