/*
 * Words the results of a WebUntis synchronisation or re-import as toasts, and runs the coroutines
 * that obtain those results. The two feedback functions only map a result to a toast or to
 * silence, without touching the screen. The coroutines read their services from the container,
 * await them, and ask the guarded context again before they show anything, since the view can
 * vanish during a wait. Pulling the grid takes the same path as any forced synchronisation, with
 * the Monday taken from the navigation state.
 */
#include "app/features/timetable/presentation/banners/untis_sync_feedback.h"

#include "app/core/access/feedback/readonly_feedback.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/active_year.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/webuntis/untis_display_only_gateway.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/untis_import_texts.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

#include <QPointer>

#include <chrono>

namespace sorvantik {

namespace {

// The pointer test has to come first: a destroyed object leaves the guarded pointer null, and
// isMounted is then not called.
bool shown(const QPointer<QObject>& context)
{
    return context && isMounted(context.data());
}

void show(const std::optional<ActionToast>& toast)
{
    if (toast) {
        ToastController::instance().show(toast->kind, toast->text);
    }
}

}  // namespace

std::optional<ActionToast> untisSyncFeedback(const UntisSyncResult& result, Instant now)
{
    return std::visit(
        [now](const auto& outcome) -> std::optional<ActionToast> {
            using T = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<T, UntisFailed>) {
                return ActionToast{ToastKind::error, QStringLiteral("Stundenplan konnte nicht abgerufen werden.")};
            } else if constexpr (std::is_same_v<T, UntisReadonly>) {
                return ActionToast{ToastKind::info,
                                   QStringLiteral("Im Nur-Lese-Modus wird der Stundenplan nicht abgerufen.")};
            } else if constexpr (std::is_same_v<T, UntisRejected>) {
                return ActionToast{ToastKind::error, QStringLiteral("WebUntis lehnt den Abgleich ab – ")
                                                         + untisRejectionHint(outcome.rejection) + QLatin1Char('.')};
            } else if constexpr (std::is_same_v<T, UntisNotConfigured>) {
                return ActionToast{
                    ToastKind::info,
                    QStringLiteral("WebUntis ist nicht verbunden – du kannst die Stunden selbst anlegen.")};
            } else if constexpr (std::is_same_v<T, UntisFresh>) {
                // Fresh without a known time gets the short text, as there is no age to state.
                if (!outcome.syncedAt) {
                    return ActionToast{ToastKind::info, QStringLiteral("Stundenplan ist aktuell.")};
                }
                // Rounds down to whole minutes: 7 min 50 s reads as 7, and anything under a minute
                // as 0.
                const auto minutes = std::chrono::floor<std::chrono::minutes>(now.since(*outcome.syncedAt)).count();
                return ActionToast{ToastKind::info, QStringLiteral("Stundenplan ist aktuell (zuletzt vor ")
                                                        + QString::number(minutes)
                                                        + QStringLiteral(" min aktualisiert).")};
            } else if constexpr (std::is_same_v<T, UntisNoTimegrid>) {
                return ActionToast{
                    ToastKind::error,
                    QStringLiteral("WebUntis lieferte kein Stundenraster – der Abgleich wurde abgebrochen.")};
            } else if constexpr (std::is_same_v<T, UntisFetched>) {
                // A successful fetch stays silent unless its findings have a summary.
                const std::optional<QString> summary = untisFindingsSummary(outcome.findings);
                if (!summary) {
                    return std::nullopt;
                }
                return ActionToast{ToastKind::info, *summary};
            } else {
                // The last branch names its type, so an alternative added to the result without a
                // branch of its own fails to compile here instead of passing silently.
                static_assert(std::is_same_v<T, UntisSessionEnded>);
                return std::nullopt;
            }
        },
        result);
}

std::optional<ActionToast> reimportFeedback(const ImportAnalysis& analysis, const QString& label)
{
    if (std::holds_alternative<ImportFailure>(analysis)) {
        return ActionToast{ToastKind::error, QStringLiteral("Stundenplan konnte nicht neu geladen werden.")};
    }
    if (std::holds_alternative<ImportSessionEnded>(analysis)) {
        return std::nullopt;
    }
    // Nothing came back: saying "imported" after every lesson was deleted would hide that.
    if (std::holds_alternative<ImportYearUnknown>(analysis)) {
        return ActionToast{ToastKind::info, QStringLiteral("WebUntis kennt das Schuljahr ") + label
                                                + QStringLiteral(" nicht – es wurden keine Stunden geladen.")};
    }
    // Reached by every alternative not handled above, so a new kind of analysis counts as a
    // success until it gets its own branch.
    return ActionToast{ToastKind::success, QStringLiteral("Stundenplan neu importiert.")};
}

QCoro::Task<void> triggerForcedUntisSync(QObject* context, Container& container, CalendarDay monday)
{
    // The context can be destroyed while the coroutine is suspended, so later code asks this guard
    // and not the raw pointer. The container is a plain reference used after the wait and has to
    // outlive it.
    const QPointer<QObject> guarded = context;
    // Declared outside the try block because the feedback below needs both; every path that gets
    // past the block has set them.
    std::optional<UntisSyncResult> result;
    std::optional<Instant> now;
    try {
        const std::shared_ptr<UntisFetchSite> site = container.read(untisFetchSiteProvider);
        // A missing site does not stop the synchronisation; only one that does not fetch on the
        // device does.
        if (site && !site->fetchesOnDevice()) {
            SnackbarHelper::showInfo(UntisDisplayOnlyGateway::kMessage);
            co_return;
        }
        const std::shared_ptr<IWebUntisSync> port = container.read(webUntisSyncPortProvider);
        result = co_await port->syncTeacherTimetable(true, monday);
        if (!shown(guarded) || container.isDisposed()) {
            co_return;
        }
        // Read after the wait, so the age in the toast is measured at the moment of the answer.
        now = container.read(currentInstantProvider);
    } catch (...) {
        // Covers failed container reads as well as a throwing synchronisation. The log entry is
        // written even when the view is gone; the message needs the view.
        AppLogger::warn(QStringLiteral("Untis-Sync konnte nicht gestartet werden"), LogArea::webuntis,
                        std::current_exception());
        if (shown(guarded)) {
            SnackbarHelper::showInfo(QStringLiteral("Stundenplan-Abruf ist derzeit nicht möglich."));
        }
        co_return;
    }
    // A failure returned as a result, not thrown, is logged here and still gets its toast below.
    if (const auto* failed = std::get_if<UntisFailed>(&*result)) {
        AppLogger::warn(QStringLiteral("Untis-Sync fehlgeschlagen"), LogArea::webuntis, failed->error);
    }
    show(untisSyncFeedback(*result, *now));
}

QCoro::Task<void> reimportUntisTimetable(QObject* context, Container& container)
{
    const QPointer<QObject> guarded = context;
    // Read once before the first wait: the confirmation, the import and the final toast then all
    // name the same year, even if the active year changes meanwhile.
    const QString label = container.read(activeYearProvider);
    const std::shared_ptr<UntisImportCommands> commands = container.read(untisImportCommandsProvider);
    const bool writable = co_await warnIfReadonly(container, context);
    if (!writable || !shown(guarded)) {
        co_return;
    }
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed = co_await DialogHelper::showConfirmDialog(
        guarded.data(), QStringLiteral("Stundenplan neu importieren?"),
        QStringLiteral("Alle aus WebUntis importierten Stunden werden gelöscht – auch vergangene – und für das "
                       "Schuljahr ")
            + label + QStringLiteral(" neu geladen. Eigene Stunden, Klassen und Noten bleiben unberührt."),
        QStringLiteral("Neu importieren"), options);
    // Last exit without consequences: up to here nothing has been deleted.
    if (!confirmed || !shown(guarded) || container.isDisposed()) {
        co_return;
    }
    // Fetched before the deletion, so that if this read throws, the imported lessons are still
    // there.
    const std::shared_ptr<IWebUntisSync> port = container.read(webUntisSyncPortProvider);
    const WriteOutcome<> removed = co_await commands->removeImportedTimetable();
    // If the deletion fails, the import is not started.
    if (!isWriteOk(removed)) {
        if (shown(guarded)) {
            handleWriteOutcome(guarded.data(), removed,
                               QStringLiteral("Der importierte Stundenplan konnte nicht gelöscht werden."));
        }
        co_return;
    }
    // The lessons are gone: the import runs even when the view went meanwhile, only its words are dropped.
    if (shown(guarded)) {
        SnackbarHelper::showInfo(QStringLiteral("Stundenplan für ") + label
                                 + QStringLiteral(" wird neu aus WebUntis geladen…"));
    }
    // Only a starting value: the try block replaces it with the analysis, or the handler with a
    // failure.
    ImportAnalysis analysis = ImportSessionEnded{};
    try {
        analysis = co_await port->analyzeMissingClassesForYear(label);
    } catch (...) {
        // Turns the exception into an ordinary failure, so thrown and returned errors share the
        // log entry and toast below.
        analysis = ImportFailure{std::current_exception()};
    }
    if (!shown(guarded)) {
        co_return;
    }
    if (const auto* failure = std::get_if<ImportFailure>(&analysis)) {
        AppLogger::warn(QStringLiteral("Neu-Import fehlgeschlagen"), LogArea::webuntis, failure->error);
    }
    show(reimportFeedback(analysis, label));
}

QCoro::Task<void> triggerWebUntisSyncFromGrid(QObject* context, Container& container)
{
    // Taken before the wait, so moving to another week during the synchronisation does not change
    // which week is fetched.
    const CalendarDay monday = container.read(timetableNavProvider).weekMonday;
    co_await triggerForcedUntisSync(context, container, monday);
}

}  // namespace sorvantik
