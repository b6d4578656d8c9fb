/*
 * Carries the import of WebUntis classes for one school year from the search to the linked
 * classes. The controller analyses the year, and a separate function turns the result into a
 * message or into none. A message ends the run; without one, found candidates lead on to the
 * mapping dialog, together with the classes already stored. After each wait the run checks that
 * its context and session still exist, and stops silently if not.
 */
#include "app/features/classes/presentation/untis_class_import_runner.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/error_text.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/presentation/controllers/class_import_controller.h"
#include "app/features/classes/presentation/dialogs/class_import_mapping_dialog.h"
#include "app/features/classes/providers.h"

#include <QPointer>

namespace sorvantik {

// No toast means one of two things: there are candidates to map, or all classes are linked and
// nobody pressed the button. Failures are reported for both origins.
std::optional<UntisImportToast> untisImportToast(const ImportAnalysis& analysis, UntisImportOrigin origin,
                                                 const QString& year)
{
    const bool button = origin == UntisImportOrigin::button;
    if (const auto* failure = std::get_if<ImportFailure>(&analysis)) {
        return UntisImportToast{ToastKind::error,
                                QStringLiteral("Klassen-Import fehlgeschlagen. ") + describeError(failure->error)};
    }
    if (const auto* unknown = std::get_if<ImportYearUnknown>(&analysis)) {
        const QString lead = QStringLiteral("WebUntis kennt das Schuljahr ") + unknown->label;
        return UntisImportToast{
            ToastKind::info,
            lead
                + (button ? QStringLiteral(" noch nicht – dort ist nichts zu holen.")
                          : QStringLiteral(" noch nicht. Sobald der Stundenplan dort steht, bietet die "
                                           "Klassenübersicht die Kopplung an."))};
    }
    if (const auto* none = std::get_if<ImportNoLessons>(&analysis)) {
        if (!button) {
            return UntisImportToast{ToastKind::info, QStringLiteral("In WebUntis liegen für ") + year
                                                         + QStringLiteral(" noch keine Stunden. Die Kopplung kommt "
                                                                          "mit dem nächsten Abgleich.")};
        }
        // Someone who pressed the button is told the exact span that was searched, not just the
        // year.
        return UntisImportToast{ToastKind::info,
                                QStringLiteral("Im Zeitraum ") + DateHelper::formatDayMonthYear(none->span.start())
                                    + QStringLiteral(" – ") + DateHelper::formatDayMonthYear(none->span.end())
                                    + QStringLiteral(" liegen keine Stunden in WebUntis.")};
    }
    if (std::holds_alternative<ImportAllLinked>(analysis) && button) {
        return UntisImportToast{ToastKind::success, QStringLiteral("Alle Klassen sind aktuell.")};
    }
    return std::nullopt;
}

// The year is taken by value so that the coroutine keeps its own copy across the waits. The
// container must outlive the task, because it is asked after each wait whether it has been
// disposed of.
QCoro::Task<void> runUntisClassImport(QObject* context, Container& container, QString year, UntisImportOrigin origin)
{
    // Turns null when the context is destroyed during a wait, which a plain pointer would not
    // show.
    const QPointer<QObject> guarded(context);
    Container* session = &container;
    if (origin == UntisImportOrigin::button) {
        SnackbarHelper::showInfo(QStringLiteral("Suche nach Klassen für das gesamte Schuljahr ") + year
                                 + QStringLiteral(" in WebUntis…"));
    }
    const std::shared_ptr<ClassImportController> controller = container.notifier(classImportControllerProvider);
    const ImportAnalysis analysis = co_await controller->analyzeMissingClasses(year);
    // The null check has to come first, as isMounted() is given the pointer.
    if (!guarded || !isMounted(guarded.data()) || session->isDisposed()) {
        co_return;
    }
    if (const std::optional<UntisImportToast> toast = untisImportToast(analysis, origin, year)) {
        ToastController::instance().show(toast->kind, toast->text);
        co_return;
    }
    const auto* candidates = std::get_if<ImportCandidates>(&analysis);
    // Reached without candidates when everything is linked and the run did not start from the
    // button.
    if (candidates == nullptr) {
        co_return;
    }
    const QList<ImportableClass> importable = candidates->classes;
    const std::shared_ptr<IClassQueries> queries = session->read(classQueriesProvider);
    QList<SchoolClassEntity> all = co_await queries->getClasses();
    if (!guarded || !isMounted(guarded.data()) || session->isDisposed()) {
        co_return;
    }
    const MappingDialogResult result =
        co_await ClassImportMappingDialog::show(year, importable, guarded.data(), std::move(all), *session);
    // The screen or the session can also go away while the dialog is open, so both are checked
    // along with its answer.
    if (result != MappingDialogResult::imported || !guarded || !isMounted(guarded.data()) || session->isDisposed()) {
        co_return;
    }
    SnackbarHelper::showSuccess(QStringLiteral("Klassen verknüpft."));
    // The linked courses no longer belong in this year's count, so the held value is dropped.
    session->invalidate(unlinkedUntisCourseCountProvider(year));
}

}  // namespace sorvantik
