/*
 * Carries out the data actions of the settings: full export, backup, restore and wiping the local
 * data. Each public method detaches a coroutine that asks or shows progress through the dialogs,
 * lets a service do the work and, for export, backup and restore, turns the result into a toast or
 * notice. The model can be destroyed while a coroutine is suspended, so each one holds a QPointer
 * to it and checks that before using the model again. Separately, followRestore mirrors the
 * session controller's restore state into a property.
 */
#include "app/features/settings/backup_section_model.h"

#include "app/core/presentation/presentation_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/services/backup/backup_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/teardown/local_sign_out.h"
#include "app/core/teardown/teardown_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/export/export_providers.h"
#include "app/features/export/export_service.h"
#include "app/features/export/full_export_service.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

namespace sorvantik {

namespace {

const QString kUnsupported = QStringLiteral("Auf dem Web nicht verfügbar – bitte in der App nutzen.");
// Title and message are kept apart because the notice shows them separately, while
// restoreFailureText joins them into one line.
const QString kUnverifiableTitle = QStringLiteral("Backup nicht eingespielt");
const QString kUnverifiableMessage = QStringLiteral("Es enthält keine Daten, die sich deinem Konto zuordnen lassen.");

ToastAction understoodAction()
{
    // The button has no work of its own; it only lets the teacher acknowledge the message.
    return ToastAction{QStringLiteral("Verstanden"), [] {}};
}

void showRestoreError(Container& root, const QString& text)
{
    // Stays until it is dismissed and is filed under the restore topic, by which runRestore
    // withdraws it after a later attempt.
    root.read(toastSinkProvider)->showUntilDismissed(ToastKind::error, text, understoodAction(), NoticeTopic::restore);
}

QCoro::Task<void> buildInto(std::shared_ptr<FullExportService> service, DecimalSeparator separator,
                            std::shared_ptr<ExportBuild> into)
{
    // The progress dialog runs a task without a result, so the build is passed on through the
    // shared `into`.
    auto building = service->buildAll(separator);
    *into = co_await std::move(building);
}

}  // namespace

// Gives the text for a restore that failed, or nothing for results that need no error message:
// success, cancelling, a restore already running and cleared local data.
std::optional<QString> restoreFailureText(BackupResult result)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // result added later. `failed` leaves the switch for the general text at the end.
    switch (result) {
    case BackupResult::done:
    case BackupResult::cancelled:
    case BackupResult::alreadyRunning:
    case BackupResult::localDataCleared:
        return std::nullopt;
    case BackupResult::unsupportedOnWeb:
        return kUnsupported;
    case BackupResult::noFileDialog:
        return QStringLiteral("Auf diesem Gerät gibt es keinen Dialog zum Wählen einer Datei.");
    case BackupResult::unsyncedChanges:
        return QStringLiteral("Nichts eingespielt, es gab inzwischen neue Änderungen.");
    case BackupResult::notABackup:
        return QStringLiteral("Diese Datei ist kein Sorvantik-Backup.");
    case BackupResult::tooOld:
        return QStringLiteral("Dieses Backup stammt aus einer älteren App-Version und lässt sich nicht mehr "
                              "einspielen. Deine Daten liegen auf dem Server.");
    case BackupResult::tooNew:
        return QStringLiteral(
            "Dieses Backup stammt aus einer neueren App-Version. Nach einem Update lässt es sich einspielen.");
    case BackupResult::tooLarge:
        return QStringLiteral("Diese Datei ist zu groß für ein Sorvantik-Backup (mehr als 1 GB) und wurde nicht "
                              "eingespielt. Deine Daten sind unverändert.");
    case BackupResult::foreignAccount:
        return QStringLiteral("Das Backup gehört zu einem anderen Konto. Deine Daten sind unverändert.");
    case BackupResult::unverifiable:
        return kUnverifiableTitle + QStringLiteral(": ") + kUnverifiableMessage;
    case BackupResult::sessionClosed:
        return QStringLiteral("Nichts eingespielt, die App war zwischendurch gesperrt oder abgemeldet.");
    case BackupResult::failed:
        break;
    }
    return QStringLiteral("Fehler beim Wiederherstellen.");
}

BackupSectionModel::BackupSectionModel(QObject* parent)
    : RootScopedViewModel(parent)
{
    // A restore closes and reopens the session: each change is a moment to look again.
    watch(openSessionContainerProvider, [this](const std::shared_ptr<Container>&) { followRestore(); });
}

QString BackupSectionModel::exportGlyph() const
{
    return iconText(materialIcon<"archive">());
}

QString BackupSectionModel::backupGlyph() const
{
    return iconText(materialIcon<"upload_file">());
}

QString BackupSectionModel::restoreGlyph() const
{
    return iconText(materialIcon<"download">());
}

QString BackupSectionModel::wipeGlyph() const
{
    return iconText(materialIcon<"delete_forever">());
}

QString BackupSectionModel::arrowGlyph() const
{
    return iconText(materialIcon<"chevron_right">());
}

void BackupSectionModel::followRestore()
{
    // The model can be called without a container; the property then keeps its last value.
    Container* root = container();
    if (root == nullptr) {
        return;
    }
    try {
        const auto controller = root->notifier(sessionControllerProvider);
        // The listener is bound to one controller, so it is renewed only when the container hands
        // out a different one. Repeated calls with the same controller do not subscribe again.
        if (controller.get() != m_controller) {
            m_controller = controller.get();
            // A change may be reported after the model is gone; the guarded pointer is then null
            // and the report is dropped.
            const QPointer<BackupSectionModel> self(this);
            m_restoreWatch = controller->restoreRunningChanges().listen([self](const bool& running) {
                if (self) {
                    self->setRestoreRunning(running);
                }
            });
        }
        // The listener hears only changes. A restore that was already running when it was attached
        // is picked up by this read.
        setRestoreRunning(controller->restoreRunning());
    } catch (...) {
        AppLogger::error(QStringLiteral("Backup-Bereich: Der Stand eines Restores ist nicht lesbar"), LogArea::backup,
                         std::current_exception());
    }
}

void BackupSectionModel::setRestoreRunning(bool running)
{
    // The signal goes out only for a real change, because followRestore and the listener may both
    // report the same state.
    if (running != m_restoreRunning) {
        m_restoreRunning = running;
        Q_EMIT restoreRunningChanged();
    }
}

void BackupSectionModel::exportAll(const QRectF& anchor)
{
    // Returns to QML at once; the coroutine goes on by itself, and the area and text tell the log
    // which action it was. The other three actions start the same way.
    detach(runFullExport(anchor), LogArea::exportArea, QStringLiteral("Alle Daten exportieren"));
}

void BackupSectionModel::createBackup(const QRectF& anchor)
{
    detach(runBackup(anchor), LogArea::backup, QStringLiteral("Backup erstellen"));
}

void BackupSectionModel::restore()
{
    detach(runRestore(), LogArea::backup, QStringLiteral("Backup wiederherstellen"));
}

void BackupSectionModel::wipeLocalData()
{
    detach(runWipe(), LogArea::auth, QStringLiteral("Lokale Daten löschen"));
}

QCoro::Task<void> BackupSectionModel::runFullExport(QRectF anchor)
{
    const QPointer<BackupSectionModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        co_return;
    }
    // The session container is null while no session is open, and then there is no data to export.
    const std::shared_ptr<Container> session = root->read(sessionControllerProvider);
    if (!session) {
        co_return;
    }
    // Everything is read before the first suspension. The session may close while the export is
    // being built, and nothing is looked up in its container after that point.
    const auto toasts = root->read(toastSinkProvider);
    const auto fullExport = session->read(fullExportServiceProvider);
    const auto exports = session->read(exportServiceProvider);
    const DecimalSeparator separator = session->read(decimalSeparatorProvider);
    // Starts out as failed, so deliver gets a failed build and not an unset one if the work ends
    // without writing a result.
    auto build = std::make_shared<ExportBuild>(ExportBuildFailed{});
    std::function<QCoro::Task<void>()> building = [fullExport, separator, build] {
        return buildInto(fullExport, separator, build);
    };
    auto running =
        root->read(signOutDialogsProvider)->runWithProgress(this, building, QStringLiteral("Export wird erstellt…"));
    co_await std::move(running);
    // Without the page the export stops here: the finished build is not offered for saving.
    if (!self) {
        co_return;
    }
    auto delivering = exports->deliver(*build, ShareAnchor{anchor});
    const DeliveryResult delivered = co_await std::move(delivering);
    if (!self) {
        co_return;
    }
    // Cancelling the save is the user's own choice and shows no message; other results besides
    // `done` give the error.
    if (delivered == DeliveryResult::done) {
        toasts->show(ToastKind::success, exports->savedMessage(QStringLiteral("Export"), *build));
    } else if (delivered != DeliveryResult::cancelled) {
        toasts->show(ToastKind::error, QStringLiteral("Fehler beim Erstellen des Exports."));
    }
}

QCoro::Task<void> BackupSectionModel::runBackup(QRectF anchor)
{
    const QPointer<BackupSectionModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        co_return;
    }
    // Toasts and dialogs are taken from the container before the waiting starts and are kept alive
    // by the coroutine.
    const auto toasts = root->read(toastSinkProvider);
    const auto dialogs = root->read(signOutDialogsProvider);
    // The copy takes seconds for a large database: it runs behind the progress dialog, before the
    // save dialog asks where it goes.
    BackupService::CopyRunner aroundCopy = [self, dialogs](std::function<QCoro::Task<void>()> copy) {
        // If the page has gone by the time the copy starts, there is no owner for a progress
        // dialog, so the copy runs without one.
        if (!self) {
            return copy();
        }
        return dialogs->runWithProgress(self.data(), std::move(copy), QStringLiteral("Backup wird erstellt…"));
    };
    auto exporting = root->read(backupServiceProvider)->exportDatabase(ShareAnchor{anchor}, aroundCopy);
    const BackupResult result = co_await std::move(exporting);
    // The backup itself is finished by now; only the message is dropped when the page is gone.
    if (!self) {
        co_return;
    }
    switch (result) {
    case BackupResult::done:
        toasts->show(ToastKind::success, QStringLiteral("Backup erstellt."));
        break;
    case BackupResult::cancelled:
        break;
    case BackupResult::unsupportedOnWeb:
        toasts->show(ToastKind::error, kUnsupported);
        break;
    // All other results share one general text, since the specific texts of restoreFailureText
    // speak of restoring.
    default:
        toasts->show(ToastKind::error, QStringLiteral("Fehler beim Erstellen des Backups."));
        break;
    }
}

QCoro::Task<void> BackupSectionModel::runRestore()
{
    const QPointer<BackupSectionModel> self(this);
    Container* rootPointer = container();
    if (rootPointer == nullptr) {
        co_return;
    }
    Container& root = *rootPointer;
    const auto dialogs = root.read(signOutDialogsProvider);
    // One round asks about unsynced changes, gets the confirmation and imports. Another round
    // follows only when changes turned up in between, so that the teacher confirms again under the
    // right warning.
    while (true) {
        // Begins as true, so a check that throws leads to the stronger warning and not to a silent
        // loss.
        bool unsynced = true;
        try {
            // Read anew each round: a restore replaces the database and with it the service.
            auto asking = root.read(backupServiceProvider)->hasUnsyncedChanges();
            unsynced = co_await std::move(asking);
        } catch (...) {
            // Unknown: the teacher is warned as if there were some.
            AppLogger::warn(QStringLiteral("Nicht synchronisierte Änderungen ließen sich nicht prüfen"),
                            LogArea::backup, std::current_exception());
        }
        if (!self) {
            co_return;
        }
        const QString title =
            unsynced ? QStringLiteral("Nicht synchronisierte Änderungen") : QStringLiteral("Backup wiederherstellen?");
        const QString message = unsynced ? QStringLiteral("Auf diesem Gerät gibt es Änderungen, die noch nicht "
                                                          "synchronisiert wurden. Beim Wiederherstellen gehen sie "
                                                          "verloren.")
                                         : QStringLiteral("Das Backup ersetzt alle aktuellen Daten auf diesem Gerät.");
        auto asking = dialogs->showConfirmDialog(this, title, message, QStringLiteral("Wiederherstellen"),
                                                 ConfirmDialogOptions{.isDestructive = true});
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self) {
            co_return;
        }
        // Hands over what the teacher was warned about. Example: the check finds nothing, the
        // teacher confirms, a change arrives meanwhile and the import answers `unsyncedChanges`;
        // the next round warns of it and passes true.
        auto importing = root.read(backupServiceProvider)->importDatabase(unsynced);
        const BackupResult result = co_await std::move(importing);
        const auto toasts = root.read(toastSinkProvider);
        // A fresh outcome replaces the notice of an earlier attempt. After cancelling, a restore
        // already running or cleared data, this attempt has no outcome to report and the old
        // notice stays.
        if (result != BackupResult::cancelled && result != BackupResult::alreadyRunning
            && result != BackupResult::localDataCleared) {
            toasts->withdraw(NoticeTopic::restore);
        }
        // Shown even if the page is gone, because the toast comes from the root container and not
        // from the model.
        if (result == BackupResult::done) {
            toasts->show(ToastKind::success, QStringLiteral("Backup wiederhergestellt."));
            co_return;
        }
        // Asking again needs the page as the dialog's owner. Without it the result falls through
        // to its text below.
        if (self && result == BackupResult::unsyncedChanges) {
            continue;
        }
        // With the page present this result gets a blocking notice; otherwise the same words
        // appear as a toast through restoreFailureText.
        if (self && result == BackupResult::unverifiable) {
            auto noticing = DialogHelper::showBlockingNotice(this, kUnverifiableTitle, kUnverifiableMessage);
            co_await std::move(noticing);
            co_return;
        }
        // Results without a text, such as `cancelled`, end the coroutine silently.
        if (const std::optional<QString> text = restoreFailureText(result)) {
            showRestoreError(root, *text);
        }
        co_return;
    }
}

QCoro::Task<void> BackupSectionModel::runWipe()
{
    const QPointer<BackupSectionModel> self(this);
    Container* root = container();
    if (root == nullptr) {
        co_return;
    }
    auto asking = root->read(signOutDialogsProvider)
                      ->showConfirmDialog(this, QStringLiteral("Lokale Daten löschen?"),
                                          QStringLiteral("Alle lokalen Daten werden von diesem Gerät entfernt. Dein "
                                                         "Konto bleibt bestehen – nach dem nächsten Login werden die "
                                                         "Daten neu geladen."),
                                          QStringLiteral("Daten löschen"), ConfirmDialogOptions{.isDestructive = true});
    const bool confirmed = co_await std::move(asking);
    // Nothing has been deleted up to here, so both declining and leaving the page keep the local
    // data.
    if (!confirmed || !self) {
        co_return;
    }
    // Removes the local data and leads to the login, so there is no message here to show on this
    // page afterwards.
    auto tearing = teardownLocallyAndGoToLogin(this, *root);
    co_await std::move(tearing);
}

}  // namespace sorvantik
