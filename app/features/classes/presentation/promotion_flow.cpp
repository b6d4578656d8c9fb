/*
 * Runs the ways into promoting classes: from a class's menu and from the notice about a new school
 * year. Both end in startPromotion(), which loads the classes, shows the dialog, reports success
 * in a toast and may go on to the WebUntis import. Screens can vanish during each wait, so the
 * context is held in a QPointer and checked again before it is used.
 */
#include "app/features/classes/presentation/promotion_flow.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/utils/mounted.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/presentation/dialogs/promote_classes_dialog.h"
#include "app/features/classes/presentation/dialogs/rollover_dialog.h"
#include "app/features/classes/presentation/untis_class_import_runner.h"
#include "app/features/classes/providers.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

namespace sorvantik {

QString promotionDoneText(const PromotionReceipt& receipt)
{
    return classCountText(receipt.classCount(),
                          QStringLiteral(" in ") + receipt.targetYear + QStringLiteral(" übernommen."));
}

// Returns the receipt when a promotion went through and the screen is still there, otherwise none.
// The strings and lists are taken by value so they survive the waits.
QCoro::Task<std::optional<PromotionReceipt>> startPromotion(QObject* context, Container& container,
                                                            QList<SchoolClassEntity> sources, QString targetYear,
                                                            QStringList yearChoices)
{
    const QPointer<QObject> guarded(context);
    const std::shared_ptr<IClassQueries> queries = container.read(classQueriesProvider);
    QList<SchoolClassEntity> all = co_await queries->getClasses();
    // Two checks: the pointer turns null when the object is destroyed, and isMounted() covers an
    // object that still exists but is no longer shown.
    if (!guarded || !isMounted(guarded.data())) {
        co_return std::nullopt;
    }
    const std::optional<PromotionReceipt> receipt = co_await PromoteClassesDialog::show(
        guarded.data(), std::move(all), container, std::move(sources), std::move(targetYear), std::move(yearChoices));
    if (!receipt || !guarded || !isMounted(guarded.data())) {
        co_return std::nullopt;
    }
    const QString text = promotionDoneText(*receipt);
    // Read after the dialog, so it compares with the year shown now. If the classes went into that
    // year they are in view already and the toast needs no "Ansehen".
    const bool viewed = receipt->targetYear == container.read(activeYearProvider);
    if (viewed) {
        SnackbarHelper::showSuccess(text);
    } else {
        // The action can run long after this coroutine has ended, so it captures copies and a
        // plain pointer. The container has to outlive the toast.
        Container* session = &container;
        const QString year = receipt->targetYear;
        SnackbarHelper::showSuccess(
            text,
            ToastAction{QStringLiteral("Ansehen"), [guarded, session, year] {
                            if (guarded && isMounted(guarded.data())) {
                                // The toast action is a plain callback and cannot co_await, so the
                                // switch is detached and carries its own log area and label.
                                detach(switchActiveSchoolYear(guarded.data(), *session, year, YearChoiceReason::user),
                                       LogArea::schoolYear, QStringLiteral("Schuljahr ansehen"));
                            }
                        }});
    }
    // The new classes can be linked to their WebUntis courses at once.
    if (viewed && container.read(untisFetchSiteProvider)->fetchesOnDevice()) {
        const std::shared_ptr<IWebUntisSyncQueries> untis = container.read(webUntisSyncQueriesProvider);
        // Declared outside the try block: if reading fails it stays empty, and the import below is
        // skipped without losing the receipt.
        std::optional<UntisCredentials> credentials;
        try {
            credentials = co_await untis->getStoredCredentials();
        } catch (...) {
            // The promotion went through; only the linking is left out.
            AppLogger::warn(QStringLiteral("WebUntis-Zugangsdaten nicht lesbar – keine Kopplung nach dem Übernehmen"),
                            LogArea::webuntis, std::current_exception());
        }
        // The wait for the credentials was another chance for the screen to go, hence the renewed
        // check.
        if (credentials && guarded && isMounted(guarded.data())) {
            co_await runUntisClassImport(guarded.data(), container, receipt->targetYear,
                                         UntisImportOrigin::afterPromotion);
        }
    }
    co_return receipt;
}

// Promotes the single class whose menu was used. Target year and choices come from
// menuPromotionTarget(), based on the class's own year, the active year and the available ones.
// The receipt is dropped because startPromotion() has already shown the result.
QCoro::Task<void> promoteFromMenu(QObject* context, Container& container, SchoolClassUIModel schoolClass)
{
    const MenuPromotionTarget target = menuPromotionTarget(schoolClass.schoolYear(), container.read(activeYearProvider),
                                                           container.read(availableSchoolYearsProvider));
    const QList<SchoolClassEntity> sources{schoolClass.entity};
    co_await startPromotion(context, container, sources, target.target, target.choices);
}

// Shows the notice, acknowledges it and starts the promotion if that was the answer.
QCoro::Task<void> runRolloverNotice(QObject* context, Container& container,
                                    std::function<QCoro::Task<void>()> acknowledge, QString newLabel,
                                    std::function<void()> beforePromotion)
{
    const QPointer<QObject> guarded(context);
    // Without a label for the previous year the list stays empty, and the notice appears without
    // an offer.
    const std::optional<QString> previous = previousYearLabel(newLabel);
    QList<SchoolClassEntity> previousClasses;
    if (previous) {
        try {
            const std::shared_ptr<IClassQueries> queries = container.read(classQueriesProvider);
            const QList<SchoolClassEntity> all = co_await queries->getClasses();
            for (const SchoolClassEntity& schoolClass : all) {
                if (schoolClass.schoolYear == *previous) {
                    previousClasses.append(schoolClass);
                }
            }
        } catch (...) {
            AppLogger::warn(QStringLiteral("Vorjahresklassen nicht lesbar – Hinweis ohne Angebot"), LogArea::schoolYear,
                            std::current_exception());
            // An empty list makes the count 0, so the notice still appears but offers nothing.
            previousClasses.clear();
        }
    }
    // Leaving here skips acknowledge(), as the notice has not been shown.
    if (!guarded || !isMounted(guarded.data())) {
        co_return;
    }
    const RolloverChoice choice = co_await showRolloverDialog(guarded.data(), newLabel, int(previousClasses.size()),
                                                              previous.value_or(QString()));
    // Comes before the checks below, so a notice that was shown is acknowledged whatever the
    // answer and even if the screen has gone meanwhile.
    co_await acknowledge();
    if (choice != RolloverChoice::promote || !guarded || !isMounted(guarded.data())) {
        co_return;
    }
    // The callback is optional; calling an empty std::function would throw.
    if (beforePromotion) {
        beforePromotion();
    }
    co_await startPromotion(guarded.data(), container, previousClasses, newLabel);
}

// Keeps a pointer without owning it, so the container has to outlive this object.
RolloverNoticeFlow::RolloverNoticeFlow(Container& session)
    : m_session(&session)
{
}

QCoro::Task<void> RolloverNoticeFlow::runRolloverNotice(QObject* context,
                                                        std::function<QCoro::Task<void>()> acknowledge, QString label,
                                                        std::function<void()> promote)
{
    // The qualified name picks the free function; without it the call would resolve to this
    // method. This is no coroutine itself and just hands on the task.
    return sorvantik::runRolloverNotice(context, *m_session, std::move(acknowledge), std::move(label),
                                        std::move(promote));
}

}  // namespace sorvantik
