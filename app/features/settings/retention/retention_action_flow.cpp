/*
 * Carries out what the retention check decided about old school years: delete them, announce the
 * deletion, or ask first. handleRetentionAction picks the path by the action's variant, and the
 * paths that delete meet in deleteScope, while both prompts offer exportScope as a step before the
 * decision. Nearly every step suspends, so the context is held in a QPointer and tested again with
 * stillShown before the UI is used. settingsSessionBindings puts this flow behind the port through
 * which the rest of the app reaches it.
 */
#include "app/features/settings/retention/retention_action_flow.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/retention/retention_providers.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/export/export_providers.h"
#include "app/features/export/export_service.h"
#include "app/features/export/full_export_service.h"
#include "app/features/settings/retention/retention_prompt_dialog.h"
#include "app/features/settings/retention/retention_texts.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "packages/observability/app_logger.h"

#include <QPointer>
#include <QQuickItem>
#include <QSet>

namespace sorvantik {

namespace {

const QString kSilentlyDeleted =
    QStringLiteral("Alte Schuljahre wurden wie angekündigt gelöscht. Die Einstellungen zeigen, was gelöscht wurde.");
const QString kDeleted = QStringLiteral("Alte Schuljahre wurden gelöscht.");

// The null test must come first, as isMounted is handed the bare pointer.
bool stillShown(const QPointer<QObject>& context)
{
    return context && isMounted(context.data());
}

// Meant for outcomes that are not ok: whatever is neither a failure nor readonly is worded as
// busy, a success included.
template<typename T>
QString outcomeText(const WriteOutcome<T>& outcome)
{
    if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
        return describeError(failure->error);
    }
    return std::holds_alternative<WriteReadonly>(outcome) ? QStringLiteral("schreibgeschützt")
                                                          : QStringLiteral("beschäftigt");
}

// Never fails: a lost announcement is announced again at the next start.
QCoro::Task<void> saveAnnouncement(Container* session, RetentionAnnouncement announcement)
{
    const auto commands = session->read(retentionCommandsProvider);
    const WriteOutcome<> outcome = co_await commands->recordAnnouncement(std::move(announcement));
    if (!isWriteOk(outcome)) {
        AppLogger::warn(QStringLiteral("Ankündigung nicht gespeichert (") + outcomeText(outcome)
                            + QStringLiteral(") – beim nächsten Start wird neu angekündigt"),
                        LogArea::retention);
    }
}

// The progress dialog runs this as a task without a result, so the build is handed back through
// the shared holder, which both sides keep alive.
QCoro::Task<void> buildInto(std::shared_ptr<FullExportService> service, DecimalSeparator separator, QSet<QString> years,
                            std::shared_ptr<ExportBuild> into)
{
    auto building = service->buildAll(separator, std::move(years));
    *into = co_await std::move(building);
}

QCoro::Task<WriteOutcome<RetentionTrace>> purgeWith(std::shared_ptr<RetentionCommands> commands, RetentionScope scope)
{
    auto purging = commands->purge(std::move(scope));
    co_return co_await std::move(purging);
}

QCoro::Task<void> deleteScope(QPointer<QObject> context, Container* session, RetentionScope scope, QString successText)
{
    // Read before the purge, while the active year is still the one the user was looking at.
    const bool viewedPurged = scope.years.contains(session->read(activeYearProvider));
    const auto commands = session->read(retentionCommandsProvider);
    std::function<QCoro::Task<WriteOutcome<RetentionTrace>>()> purging = [commands, scope] {
        return purgeWith(commands, scope);
    };
    auto running = DialogHelper::runWithProgress<WriteOutcome<RetentionTrace>>(
        context.data(), std::move(purging), QStringLiteral("Alte Schuljahre werden gelöscht…"));
    const WriteOutcome<RetentionTrace> outcome = co_await std::move(running);
    // The purge has ended by now whatever became of the page; only the message and the change of
    // year are skipped.
    if (!stillShown(context)) {
        co_return;
    }
    if (!handleWriteOutcome(context.data(), outcome, QStringLiteral("Löschen fehlgeschlagen."))) {
        co_return;
    }
    SnackbarHelper::showSuccess(successText);
    if (!viewedPurged) {
        co_return;
    }
    QString today;
    // Finding today's label can throw, for instance when no school year fits. The deletion has
    // already succeeded, so this is logged and the shown year stays.
    try {
        today = session->read(schoolYearConfigProvider).labelOf(session->read(todayProvider));
    } catch (...) {
        AppLogger::warn(QStringLiteral("Kein Schuljahr für heute – das angezeigte Jahr bleibt"), LogArea::retention,
                        std::current_exception());
        co_return;
    }
    co_await switchActiveSchoolYear(context.data(), *session, today, YearChoiceReason::forced);
}

// The prompt's export step for its scope.
RetentionPromptModel::Step exportStep(Container* session, RetentionScope scope)
{
    return [session, scope](QObject* button) { return exportScope(button, *session, scope); };
}

QCoro::Task<void> announce(QPointer<QObject> context, Container* session, RetentionScope scope,
                           RetentionAnnouncement announcement)
{
    const CalendarDay today = session->read(todayProvider);
    RetentionAnnouncement later = announcement;
    // Only the copy for postponing gets the new date, counted from today and not from the old due
    // date; the message below still names the original one.
    later.dueAt = today.addDays(RetentionSnooze::kDays);
    RetentionPromptModel::Step postpone = [session, later](QObject*) { return saveAnnouncement(session, later); };
    auto* model = new RetentionPromptModel(
        {.title = QStringLiteral("Alte Schuljahre werden gelöscht"),
         .message = retentionAnnouncementMessage(scope, retentionWhenText(today, announcement.dueAt)),
         .note = QStringLiteral("Die Löschung ist unwiderruflich – auf allen Geräten."),
         .keepLabel = QStringLiteral("Aufschieben"),
         .deleteLabel = QStringLiteral("Jetzt löschen")},
        exportStep(session, scope), std::move(postpone));
    const std::optional<bool> answer = co_await showRetentionPrompt(context.data(), model);
    // A prompt closed without an answer counts as not deleting.
    if (answer.value_or(false) && stillShown(context)) {
        co_await deleteScope(context, session, std::move(scope), kSilentlyDeleted);
    }
}

QCoro::Task<void> ask(QPointer<QObject> context, Container* session, RetentionScope scope)
{
    // Unlike the announcement, this prompt has no step of its own for keeping; the snooze below
    // takes that part.
    auto* model = new RetentionPromptModel({.title = QStringLiteral("Alte Schuljahre löschen?"),
                                            .message = retentionDeleteMessage(scope),
                                            .note = QString(),
                                            .keepLabel = QStringLiteral("Behalten"),
                                            .deleteLabel = QStringLiteral("Endgültig löschen")},
                                           exportStep(session, scope), nullptr);
    const std::optional<bool> answer = co_await showRetentionPrompt(context.data(), model);
    if (!stillShown(context)) {
        co_return;
    }
    if (answer.value_or(false)) {
        co_await deleteScope(context, session, std::move(scope), kDeleted);
        co_return;
    }
    // Reached by "Behalten" and by closing without an answer alike, so both put the question off
    // from today. If the page went away meanwhile, nothing is snoozed.
    const auto snooze = session->read(retentionSnoozeProvider);
    co_await snooze->snooze(session->read(todayProvider));
}

}  // namespace

QCoro::Task<void> handleRetentionAction(QObject* context, Container& session, RetentionAction action)
{
    const QPointer<QObject> guarded(context);
    Container* container = &session;
    if (const auto* purge = std::get_if<RetentionPurge>(&action)) {
        co_await deleteScope(guarded, container, purge->scope, kSilentlyDeleted);
    } else if (const auto* remind = std::get_if<RetentionRemind>(&action)) {
        co_await announce(guarded, container, remind->scope, remind->announcement);
    } else if (const auto* fresh = std::get_if<RetentionAnnounce>(&action)) {
        // Saved before it is shown, so the announcement is on record even if the app is closed
        // while the prompt is open. A failed save is only logged, and the prompt still appears.
        co_await saveAnnouncement(container, fresh->announcement);
        if (stillShown(guarded)) {
            co_await announce(guarded, container, fresh->scope, fresh->announcement);
        }
    } else if (const auto* question = std::get_if<RetentionAsk>(&action)) {
        co_await ask(guarded, container, question->scope);
    }
}

QCoro::Task<void> exportScope(QObject* context, Container& session, RetentionScope scope)
{
    const QPointer<QObject> guarded(context);
    const auto fullExport = session.read(fullExportServiceProvider);
    const auto exports = session.read(exportServiceProvider);
    const DecimalSeparator separator = session.read(decimalSeparatorProvider);
    const QSet<QString> years(scope.years.cbegin(), scope.years.cend());
    // Starts as failed, so a build that never fills the holder is delivered as a failure and not
    // as an empty success.
    auto build = std::make_shared<ExportBuild>(ExportBuildFailed{});
    std::function<QCoro::Task<void>()> building = [fullExport, separator, years, build] {
        return buildInto(fullExport, separator, years, build);
    };
    auto running =
        DialogHelper::runWithProgress<void>(context, std::move(building), QStringLiteral("Export wird erstellt…"));
    co_await std::move(running);
    if (!stillShown(guarded)) {
        co_return;
    }
    ShareAnchor anchor;
    // The anchor is the button's rectangle in scene coordinates: an unscaled button of 200 by 48
    // at scene position (30, 400) gives (30, 400, 200, 48). Without a visual item it keeps its
    // default.
    if (const QQuickItem* item = contextItemOf(guarded.data())) {
        anchor.rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    auto delivering = exports->deliver(*build, anchor);
    const DeliveryResult delivered = co_await std::move(delivering);
    if (!stillShown(guarded)) {
        co_return;
    }
    if (delivered == DeliveryResult::done) {
        // Cancelling gets no message, since the user chose it; each result other than done and
        // cancelled shows the error.
        SnackbarHelper::showSuccess(exports->savedMessage(QStringLiteral("Export"), *build));
    } else if (delivered != DeliveryResult::cancelled) {
        SnackbarHelper::showError(QStringLiteral("Fehler beim Erstellen des Exports."));
    }
}

RetentionActionFlow::RetentionActionFlow(Container& session)
    : m_session(&session)
{
}

QCoro::Task<void> RetentionActionFlow::handleRetentionAction(QObject* context, RetentionAction action)
{
    // The qualified name is needed because the member hides the free function of the same name.
    // The task is passed on without a co_await here, so it refers to the session and not to this
    // object.
    return sorvantik::handleRetentionAction(context, *m_session, std::move(action));
}

std::vector<Override> settingsSessionBindings()
{
    // The flow keeps a plain pointer to the container that builds it, so it must not be used after
    // that container is gone.
    return {retentionActionPortProvider.overrideWith([](Ref& ref) -> std::shared_ptr<IRetentionActionPort> {
        return std::make_shared<RetentionActionFlow>(ref.container());
    })};
}

}  // namespace sorvantik
