/*
 * Asks how a WebUntis link should end and carries out the answer. An unlinked session gets a plain
 * confirmation followed by entfernePlan, awaited in place. A linked one gets the dialog with two
 * options; its answer goes to removeLink, which is started through fireInSession, clears the
 * credentials and then, if chosen, calls entfernePlan. Since page and session can both vanish
 * while a coroutine is suspended, the context travels as a QPointer and the session's end is read
 * from a shared SessionLife.
 */
#include "app/shared/widgets/untis_disconnect/untis_disconnect_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "packages/core/async/session_life.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"
#include "packages/webuntis/untis_import_commands.h"

#include <QPointer>

namespace sorvantik {

namespace {

// Must equal the values with which the QML options close the dialog; any other result counts as
// cancelled.
const QString kKeep = QStringLiteral("nurTrennen");
const QString kDelete = QStringLiteral("planLoeschen");
const QString kCredentialsFailed = QStringLiteral("Zugangsdaten konnten nicht gelöscht werden.");

bool shown(const QPointer<QObject>& context)
{
    // The QPointer turns null once the object is destroyed, so it is tested before isMounted gets
    // the raw pointer.
    return context && isMounted(context.data());
}

// After the dialog: the credentials, then (for the second option) the plan.
QCoro::Task<void> removeLink(QPointer<QObject> context, Container* session, std::shared_ptr<SessionLife> life,
                             std::shared_ptr<UntisImportCommands> commands, bool removePlan,
                             std::function<void()> onDone)
{
    // Checked before the raw session pointer is used. After the credentials call nothing here
    // touches the session again; the later steps need just the context and the shared commands.
    if (!life->alive()) {
        co_return;
    }
    const WriteOutcome<> outcome = co_await clearUntisCredentials(*session);
    // A context that has vanished ends the task here, before the plan removal as well as before
    // any toast.
    if (!shown(context)) {
        co_return;
    }
    if (!isWriteOk(outcome)) {
        handleWriteOutcome(context.data(), outcome, kCredentialsFailed);
        co_return;
    }
    if (removePlan) {
        // entfernePlan shows its own toast and calls onDone itself; returning afterwards keeps it
        // to one toast and one callback.
        co_await entfernePlan(context.data(), commands, onDone);
        co_return;
    }
    SnackbarHelper::showSuccess(QStringLiteral("Zugangsdaten gelöscht."));
    if (onDone) {
        onDone();
    }
}

}  // namespace

QString UntisDisconnectModel::text() const
{
    return QStringLiteral("Solange Zugangsdaten hinterlegt sind, holt der nächste Abgleich den Stundenplan zurück.");
}

QString UntisDisconnectModel::linkOffGlyph() const
{
    return iconText(materialIcon<"link_off">());
}

QString UntisDisconnectModel::keepSubtitle() const
{
    return QStringLiteral("Künftige Stunden verschwinden, vergangene bleiben als Historie.");
}

QString UntisDisconnectModel::deleteSubtitle() const
{
    return QStringLiteral("Zugangsdaten und alle importierten Stunden – auch vergangene.");
}

QCoro::Task<void> entfernePlan(QObject* context, std::shared_ptr<UntisImportCommands> commands,
                               std::function<void()> onDone)
{
    // The parameters are copied into the coroutine's frame, so the shared commands stay alive over
    // the wait, but a raw context would not notice its object's destruction.
    const QPointer<QObject> guarded(context);
    const WriteOutcome<> outcome = co_await commands->removeImportedTimetable();
    if (!shown(guarded)) {
        co_return;
    }
    // Yields true for an outcome that counts as success; otherwise neither the success toast nor
    // onDone follows.
    if (handleWriteOutcome(guarded.data(), outcome)) {
        SnackbarHelper::showSuccess(QStringLiteral("Importierter Stundenplan gelöscht."));
        if (onDone) {
            onDone();
        }
    }
}

QCoro::Task<void> showUntisDisconnectDialog(QObject* context, Container& session, bool linked,
                                            std::function<void()> onDone)
{
    const QPointer<QObject> guarded(context);
    // Both are read before the first wait, so nothing has to be fetched from the container once a
    // dialog has been open for a while.
    const std::shared_ptr<SessionLife> life = session.read(sessionLifeProvider);
    const std::shared_ptr<UntisImportCommands> commands = session.read(untisImportCommandsProvider);
    if (!linked) {
        ConfirmDialogOptions options;
        options.isDestructive = true;
        const bool confirmed = co_await DialogHelper::showConfirmDialog(
            context, QStringLiteral("Importierten Stundenplan löschen?"),
            QStringLiteral("Alle aus WebUntis importierten Stunden werden gelöscht – auch vergangene. Eigene Stunden, "
                           "Klassen und Noten bleiben unberührt."),
            QStringLiteral("Stundenplan löschen"), options);
        // While the question was open the page may have closed or the session ended; a
        // confirmation then has no effect.
        if (confirmed && shown(guarded) && life->alive()) {
            co_await entfernePlan(guarded.data(), commands, onDone);
        }
        co_return;
    }
    auto* texts = new UntisDisconnectModel();
    DialogDescription description;
    description.title = QStringLiteral("WebUntis trennen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/UntisDisconnect/UntisDisconnectContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/UntisDisconnect/UntisDisconnectActions.qml"));
    description.model = texts;
    // The model has no parent and is handed over here for disposal with the dialog, so texts must
    // not be used after the wait below.
    description.options.disposeOnClose = {texts};
    const std::optional<QVariant> choice = co_await DialogHelper::showResponsiveDialog(context, description);
    // Closing without a choice gives an empty optional, which is tested before its value is read.
    // With "planLoeschen" removePlan becomes true, with "nurTrennen" false.
    if (!choice || (choice->toString() != kKeep && choice->toString() != kDelete) || !shown(guarded)) {
        co_return;
    }
    const bool removePlan = choice->toString() == kDelete;
    // Not awaited, so the caller goes on as soon as the dialog has closed. The predicate holds its
    // own share of life and stays valid after this coroutine has ended.
    fireInSession(
        removeLink(guarded, &session, life, commands, removePlan, std::move(onDone)), LogArea::webuntis,
        [life] { return life->alive(); }, QStringLiteral("WebUntis trennen"));
}

}  // namespace sorvantik
