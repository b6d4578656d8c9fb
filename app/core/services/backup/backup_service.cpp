/*
 * Exports the local database as a single file and restores such a file under the open session. An
 * export runs VACUUM INTO through the database's write queue, into a path the file delivery hands
 * over. A restore is a chain of nested steps: importDatabase enters the controller's restore
 * section, importInSection has a file picked, importPicked refuses by size and header,
 * prepareIncoming checks, copies and probes, and seedAndReplace swaps the files within the
 * session. Seeding happens on a copy beside the live file. Results travel back as ImportOutcome,
 * and a reopened session boots only after the section has ended.
 */
#include "app/core/services/backup/backup_service.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/native.h"
#include "app/core/database/connection/private_database_file.h"
#include "app/core/platform/method_channel.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/prefs/pref_key.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/services/backup/backup_file_check.h"
#include "app/core/services/backup/backup_header.h"
#include "app/core/services/backup/backup_probe.h"
#include "app/core/services/backup/database_file_swap.h"
#include "app/core/services/bootstrap/app_bootstrap_service.h"
#include "app/core/services/sync/restore_seeder.h"
#include "app/core/session/session_providers.h"
#include "app/core/time/time_providers.h"
#include "packages/core/app_error.h"
#include "packages/core/async/serial_queue.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/app_logger.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>

namespace sorvantik {

namespace {

// discardIncoming deletes by this list and prepareIncoming checks by it, so both cover the same
// files. The main file stands last, after its side files.
const QStringList& incomingEndings()
{
    static const QStringList kEndings{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal"),
                                      QString()};
    return kEndings;
}

BackupResult fromDelivery(DeliveryResult result)
{
    // There is no default label, so a compiler can warn when DeliveryResult grows. The failed case
    // and a value outside the enum both end at the last return.
    switch (result) {
    case DeliveryResult::done:
        return BackupResult::done;
    case DeliveryResult::cancelled:
        return BackupResult::cancelled;
    case DeliveryResult::unsupported:
        return BackupResult::unsupportedOnWeb;
    case DeliveryResult::failed:
        break;
    }
    return BackupResult::failed;
}

// The copy closes in every case; its failure comes after the close.
template<typename Action>
QCoro::Task<void> withDetached(const QString& path, Action action)
{
    // The action is held by value in this frame, because a lambda coroutine reaches its captures
    // through the lambda object, which must outlive the await. The path reference is used only
    // here, before the first suspension.
    const std::unique_ptr<AppDatabase> copy = AppDatabase::detached(path);
    std::exception_ptr failure;
    try {
        co_await action(*copy);
    } catch (...) {
        // C++ forbids co_await inside a handler, so the exception is stored and the close awaited
        // after the block.
        failure = std::current_exception();
    }
    co_await copy->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Completes once the work the event loop had queued until now has run.
QCoro::Task<void> afterQueuedWork()
{
    const auto turn = std::make_shared<detail::QueueTurn>();
    // The wait is created before open() is queued, since a signal emitted with nobody listening is
    // lost. The queued lambda shares ownership of the turn, so the turn still exists when its call
    // comes up.
    auto opened = qCoro(turn.get(), &detail::QueueTurn::opened);
    QMetaObject::invokeMethod(
        turn.get(), [turn] { turn->open(); }, Qt::QueuedConnection);
    co_await std::move(opened);
}

}  // namespace

struct BackupService::ImportOutcome
{
    // Starts as failed, so an outcome that was not filled in cannot read as a success.
    BackupResult result = BackupResult::failed;
    // The session to boot once the restore section is over.
    std::shared_ptr<Container> boot;
};

BackupService::BackupService(Container& root, std::shared_ptr<AppDatabase> database,
                             std::shared_ptr<FileDelivery> delivery, std::shared_ptr<const Clock> clock)
    : m_root(root)
    , m_database(std::move(database))
    , m_delivery(std::move(delivery))
    , m_clock(std::move(clock))
{
}

QString BackupService::backupFileName(CalendarDay day)
{
    return QStringLiteral("Sorvantik_Backup_") + day.toIso() + QStringLiteral(".sqlite");
}

QCoro::Task<BackupResult> BackupService::exportDatabase(ShareAnchor anchor, CopyRunner aroundCopy)
{
    // Keeps the service alive across the awaits: a new database object leads to a new service, and
    // the provider may then let go of this one.
    const auto self = shared_from_this();
    try {
        const QString name = backupFileName(m_clock->now().toLocalDay());
        FileDelivery::WriteCallback writer = [self, aroundCopy](QString path) {
            return self->copyInto(path, aroundCopy);
        };
        auto delivering = m_delivery->writeAndDeliver(anchor, name, QStringLiteral("application/octet-stream"),
                                                      QStringLiteral("Sorvantik Datenbank-Backup"), writer);
        const DeliveryResult delivered = co_await std::move(delivering);
        // A cancelled or unsupported delivery comes back as a result of its own; only exceptions
        // reach the handler below and its log entry.
        co_return fromDelivery(delivered);
    } catch (...) {
        AppLogger::error(QStringLiteral("Backup fehlgeschlagen"), LogArea::backup, std::current_exception());
    }
    co_return BackupResult::failed;
}

QCoro::Task<void> BackupService::copyInto(QString path, CopyRunner aroundCopy)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Built as a callable so that aroundCopy decides when the copy starts. It holds the database
    // and the path by value and does not depend on the service.
    std::function<QCoro::Task<void>()> copy = [database, path]() -> QCoro::Task<void> {
        return database->write([path](DbScope& scope) -> QCoro::Task<void> {
            // VACUUM INTO fills an empty file as it finds it: the copy is the owner's alone.
            createDatabaseFilePrivately(path);
            // Alone in the write queue and outside any transaction: no write interleaves with it.
            co_await scope.execute(QStringLiteral("VACUUM INTO ?"), path);
        });
    };
    if (aroundCopy) {
        co_await aroundCopy(copy);
    } else {
        co_await copy();
    }
}

QCoro::Task<bool> BackupService::hasUnsyncedChanges()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = database->select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_mutations_log) AS any_row"));
    const SqlRows rows = co_await std::move(reading);
    // SELECT EXISTS yields exactly one row holding 0 or 1, so first() is valid even when the
    // outbox is empty.
    co_return rows.first().integer(QStringLiteral("any_row")) != 0;
}

QCoro::Task<BackupResult> BackupService::importDatabase(bool acceptUnsynced)
{
    const auto self = shared_from_this();
    const auto controller = m_root.notifier(sessionControllerProvider);
    // No await lies between this check and the call of restoreSection, so on the same thread no
    // other restore can slip in between.
    if (controller->restoreRunning()) {
        co_return BackupResult::alreadyRunning;
    }
    // Compared again at the end. Were it 3 here and 4 then, the caller would get localDataCleared
    // even if the restore itself came to done.
    const int wipes = controller->wipeGeneration();
    std::function<QCoro::Task<ImportOutcome>()> section = [self, acceptUnsynced] {
        return self->importInSection(acceptUnsynced);
    };
    auto running = controller->restoreSection(section);
    const ImportOutcome outcome = co_await std::move(running);
    // A wipe that waited for the section resumes through the event loop: let it count itself first.
    auto settled = afterQueuedWork();
    co_await std::move(settled);
    // Must come after the section and the queued work: a wipe that ran in between may have
    // replaced or disposed the container, and the boot is then skipped.
    bootSessionIfCurrent(m_root, outcome.boot);
    if (controller->wipeGeneration() != wipes) {
        co_return BackupResult::localDataCleared;
    }
    co_return outcome.result;
}

QCoro::Task<BackupService::ImportOutcome> BackupService::importInSection(bool acceptUnsynced)
{
    const auto self = shared_from_this();
    try {
        // An early answer that spares picking a file for nothing. It is not final, because changes
        // can still be logged while the dialog is open, so swapUnlessUnsynced asks again just
        // before the swap.
        if (!acceptUnsynced) {
            auto asking = hasUnsyncedChanges();
            const bool unsynced = co_await std::move(asking);
            if (unsynced) {
                co_return ImportOutcome{BackupResult::unsyncedChanges, nullptr};
            }
        }
        std::function<QCoro::Task<ImportOutcome>(QString)> body = [self, acceptUnsynced](QString picked) {
            return self->importPicked(picked, acceptUnsynced);
        };
        auto picking = m_delivery->withPickedFile<ImportOutcome>({QStringLiteral("sqlite"), QStringLiteral("db")},
                                                                 QStringLiteral("Datenbank"),
                                                                 {QStringLiteral("application/*")}, body);
        const std::optional<ImportOutcome> picked = co_await std::move(picking);
        // No value means that no outcome of the body came back, which is taken as the dialog
        // having been cancelled.
        co_return picked.value_or(ImportOutcome{BackupResult::cancelled, nullptr});
    } catch (const MissingPluginException&) {
        AppLogger::warn(QStringLiteral("Restore: kein Systemdialog zum Wählen einer Datei"), LogArea::backup);
        co_return ImportOutcome{BackupResult::noFileDialog, nullptr};
    } catch (...) {
        AppLogger::error(QStringLiteral("Restore fehlgeschlagen"), LogArea::backup, std::current_exception());
    }
    co_return ImportOutcome{BackupResult::failed, nullptr};
}

QCoro::Task<BackupService::ImportOutcome> BackupService::importPicked(QString picked, bool acceptUnsynced)
{
    const auto self = shared_from_this();
    const QString target = databaseFilePath();
    std::optional<BackupResult> refusal;
    // The size comes from the file system, so an oversized file is refused without being opened.
    // The limit is inclusive: a file of exactly 1073741824 bytes goes on to the header. A missing
    // file has size 0 here and is then refused as notABackup, because it cannot be opened.
    if (QFileInfo(picked).size() > kMaxBackupBytes) {
        refusal = BackupResult::tooLarge;
    } else {
        refusal = headerRefusal(readBackupHeader(picked));
    }
    if (refusal) {
        // arg() fills both %1 at once, so a schema version of 7 logs "v7 bis v7". The range is a
        // single version because headerRefusal lets only the current one pass.
        AppLogger::warn(QStringLiteral("Restore abgelehnt (") + toString(*refusal)
                            + QStringLiteral("); die App spielt v%1 bis v%1 ein").arg(AppDatabase::schemaVersion),
                        LogArea::backup);
        co_return ImportOutcome{*refusal, nullptr};
    }
    // The container open at this point is the reference for later steps: swapInOpenSession
    // receives it, and after a failure seedAndReplace compares the then open one with it.
    const std::shared_ptr<Container> session = m_root.read(sessionControllerProvider);
    if (!session) {
        AppLogger::warn(QStringLiteral("Restore ohne offene Sitzung: nichts vorbereitet"), LogArea::backup);
        co_return ImportOutcome{BackupResult::sessionClosed, nullptr};
    }
    // The copy lies in the live file's own directory, which lets the replacement be a rename
    // within one file system.
    const QString incoming = target + QStringLiteral(".incoming");
    ImportOutcome outcome;
    std::exception_ptr failure;
    try {
        auto preparing = prepareIncoming(picked, incoming, session->read(dataEncryptionServiceProvider));
        const std::optional<BackupResult> refused = co_await std::move(preparing);
        if (refused) {
            outcome = ImportOutcome{*refused, nullptr};
        } else {
            AppLogger::debug(QStringLiteral("Restore: geprüft, Sitzung schließen und tauschen …"), LogArea::backup);
            auto swapping = seedAndReplace(incoming, target, acceptUnsynced, session);
            outcome = co_await std::move(swapping);
        }
    } catch (...) {
        // Stored so that the copy is discarded on this path too; importInSection logs the
        // exception after the rethrow.
        failure = std::current_exception();
    }
    // Runs after success, refusal and failure alike. Files that no longer exist are skipped, so a
    // copy already renamed into place is no problem.
    discardIncoming(incoming);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

QCoro::Task<std::optional<BackupResult>>
BackupService::prepareIncoming(QString picked, QString incoming, std::shared_ptr<DataEncryptionService> encryption)
{
    // Leftovers must go first: QFile::copy does not overwrite an existing file, and SQLite could
    // take an old -wal for part of the new copy.
    discardIncoming(incoming);
    QStringList left;
    for (const QString& ending : incomingEndings()) {
        // discardIncoming only logs what it could not delete, so the result is checked here, and a
        // single remaining file stops the restore.
        if (QFileInfo::exists(incoming + ending)) {
            left.append(QFileInfo(incoming + ending).fileName());
        }
    }
    if (!left.isEmpty()) {
        throw StateError(QStringLiteral("Reste einer früheren Kopie ließen sich nicht räumen: ")
                         + left.join(QStringLiteral(", ")));
    }
    // Nothing of the file runs before it is known to be a whole database of our schema.
    auto schema = currentSchemaRows();
    const SchemaRows expected = co_await std::move(schema);
    auto checking = checkBackupFile(picked, expected);
    const std::optional<QString> flaw = co_await std::move(checking);
    if (flaw) {
        AppLogger::warn(QStringLiteral("Restore abgelehnt (notABackup): ") + *flaw, LogArea::backup);
        co_return BackupResult::notABackup;
    }
    // The copy becomes the live database: the owner's alone, whatever mode the picked file had
    // (a copy takes the source's).
    if (!QFile::copy(picked, incoming)
        || !QFile::setPermissions(incoming, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw StateError(QStringLiteral("Die Kopie des Backups ließ sich nicht anlegen"));
    }
    passRestoreStep(QStringLiteral("kopiert"));
    // withDetached returns no value, so the lambda passes its finding out through this pointer.
    auto probe = std::make_shared<BackupProbe>(BackupProbe::unverifiable);
    // The probe opens the copy and not the picked file, so whatever opening a database writes
    // stays away from the teacher's original.
    auto probing = withDetached(incoming, [probe, encryption](AppDatabase& copy) -> QCoro::Task<void> {
        *probe = co_await probeBackup(copy, *encryption);
    });
    co_await std::move(probing);
    switch (*probe) {
    case BackupProbe::verified:
        co_return std::nullopt;
    case BackupProbe::foreign:
        AppLogger::warn(QStringLiteral("Restore: Probe des Kontos fehlgeschlagen (fremdes Konto?), nichts eingespielt"),
                        LogArea::backup);
        co_return BackupResult::foreignAccount;
    case BackupProbe::unverifiable:
        break;
    }
    // A backup without a single encrypted value cannot be tied to the account, so it is refused
    // just like a foreign one, only under its own result.
    AppLogger::warn(QStringLiteral("Restore: kein prüfbarer Wert im Backup, nichts eingespielt"), LogArea::backup);
    co_return BackupResult::unverifiable;
}

QCoro::Task<BackupService::ImportOutcome>
BackupService::seedAndReplace(QString incoming, QString target, bool acceptUnsynced, std::shared_ptr<Container> session)
{
    const auto self = shared_from_this();
    // Becomes true only once swapBody has the new file in place. Being shared, it survives an
    // exception and lets the end of this method tell a failure before the swap from one after it.
    auto swapped = std::make_shared<bool>(false);
    try {
        std::function<QCoro::Task<void>()> body = [self, incoming, target, acceptUnsynced, swapped] {
            return self->swapBody(incoming, target, acceptUnsynced, swapped);
        };
        auto swapping = m_root.notifier(sessionControllerProvider)->swapInOpenSession(body, session);
        const SessionSwap swap = co_await std::move(swapping);
        if (std::holds_alternative<NoOpenSession>(swap)) {
            AppLogger::warn(QStringLiteral("Restore ohne offene Sitzung: nichts getauscht"), LogArea::backup);
            co_return ImportOutcome{BackupResult::sessionClosed, nullptr};
        }
        const auto* reopened = std::get_if<SwappedInSession>(&swap);
        std::shared_ptr<Container> boot = reopened != nullptr ? reopened->container : nullptr;
        // The session was open, but the outbox check inside the swap said no. The container is
        // still passed on, because a session reopened without a swap needs its boot as well.
        if (!*swapped) {
            co_return ImportOutcome{BackupResult::unsyncedChanges, boot};
        }
        // Reached only after a real swap; when the swap is refused, the preference keeps its
        // value.
        auto forgetting = m_root.read(appPrefsProvider)->remove(PrefKeys::lastLocalSyncAt);
        co_await std::move(forgetting);
        AppLogger::debug(QStringLiteral("Restore: eingespielt"), LogArea::backup);
        co_return ImportOutcome{BackupResult::done, boot};
    } catch (...) {
        AppLogger::error(QStringLiteral("Restore fehlgeschlagen"), LogArea::backup, std::current_exception());
    }
    // An exception may have left a reopened session behind. A container other than the starting
    // one is passed on for its boot, the starting one is not, and with no session open current is
    // null and nothing boots.
    std::shared_ptr<Container> current = m_root.read(sessionControllerProvider);
    // If the file was swapped and only a later step threw, such as removing the preference, the
    // data is restored and the result is still done.
    co_return ImportOutcome{*swapped ? BackupResult::done : BackupResult::failed,
                            current != session ? current : nullptr};
}

QCoro::Task<void> BackupService::swapBody(QString incoming, QString target, bool acceptUnsynced,
                                          std::shared_ptr<bool> swapped)
{
    const auto self = shared_from_this();
    // The database object of now: the session that held the old one is closed.
    const std::shared_ptr<AppDatabase> live = m_root.read(tableAccessProvider);
    std::function<QCoro::Task<void>(DeviceClock)> seeding = [self, incoming, target](DeviceClock clock) {
        return self->seedAndRename(incoming, target, clock);
    };
    auto swapping = swapUnlessUnsynced(*live, acceptUnsynced, seeding);
    *swapped = co_await std::move(swapping);
}

// The order is fixed: seed the copy, empty its write-ahead log, close it, then rename. Up to the
// rename only the copy is written, so a failure before it leaves the live file as it was.
QCoro::Task<void> BackupService::seedAndRename(QString incoming, QString target, DeviceClock clock)
{
    const auto self = shared_from_this();
    // SQLite can create a database where no file exists, and an empty one would then take the
    // place of the live data.
    if (!QFileInfo::exists(incoming)) {
        throw StateError(QStringLiteral("Die vorbereitete Kopie des Backups fehlt"));
    }
    auto seeding = withDetached(incoming, [clock](AppDatabase& copy) -> QCoro::Task<void> {
        AppLogger::debug(QStringLiteral("Restore: Einspielen der restaurierten Zeilen"), LogArea::backup);
        const RestoreSeeder seeder;
        co_await seeder.seed(copy, clock);
        passRestoreStep(QStringLiteral("einspielen"));
        co_await copy.write([](DbScope& scope) -> QCoro::Task<void> {
            co_await scope.select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        });
    });
    co_await std::move(seeding);
    settleIncomingCopy(incoming);
    passRestoreStep(QStringLiteral("eingespielt"));
    std::exception_ptr failure;
    try {
        auto replacing = replaceDatabaseFile(*m_root.read(tableAccessProvider),
                                             *m_root.read(databaseConnectionProvider), incoming, target);
        co_await std::move(replacing);
    } catch (...) {
        // Stored so that the provider is invalidated after a failed replacement too, before the
        // exception goes on.
        failure = std::current_exception();
    }
    // The next reader gets a new database object over whichever file is in place.
    m_root.invalidate(tableAccessProvider);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<bool> swapUnlessUnsynced(AppDatabase& database, bool acceptUnsynced,
                                     std::function<QCoro::Task<void>(DeviceClock)> seeding)
{
    // The outbox check and the clock reading share one write, so no other queued write falls
    // between them. An empty optional means refused.
    auto reading = [acceptUnsynced](DbScope& scope) -> QCoro::Task<std::optional<DeviceClock>> {
        if (!acceptUnsynced) {
            const SqlRows rows =
                co_await scope.select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sync_mutations_log) AS any_row"));
            if (rows.first().integer(QStringLiteral("any_row")) != 0) {
                co_return std::nullopt;
            }
        }
        co_return co_await readDeviceClock(scope);
    };
    auto clocking = database.write(reading);
    const std::optional<DeviceClock> clock = co_await std::move(clocking);
    if (!clock) {
        co_return false;
    }
    // The clock comes from the live database, read while its file is still in place; the seeding,
    // which replaces that file, starts only after the write has returned.
    co_await seeding(*clock);
    co_return true;
}

void bootSessionIfCurrent(Container& root, const std::shared_ptr<Container>& container)
{
    // No container, a different or closed session, and a disposed container all end here without
    // an error. The disposed check must precede the read on the container.
    if (container && container == root.read(sessionControllerProvider) && !container->isDisposed()) {
        container->read(appBootstrapServiceProvider)->start();
    }
}

void discardIncoming(const QString& incoming)
{
    for (const QString& ending : incomingEndings()) {
        const QString path = incoming + ending;
        // A failed delete does not throw, because importPicked may still hold an exception or a
        // finished outcome that must reach its caller.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            AppLogger::debug(QStringLiteral("Restore: die vorbereitete Kopie blieb liegen: ")
                                 + QFileInfo(path).fileName(),
                             LogArea::backup);
        }
    }
}

const Provider<std::shared_ptr<BackupService>> backupServiceProvider =
    rootShared<std::shared_ptr<BackupService>>(QStringLiteral("backupServiceProvider"), [](Ref& ref) {
        // Watching the database provider ties the service to the current object: after the
        // invalidate in seedAndRename, the next reader gets a service over the new one, while a
        // running restore lives on through its own self pointer.
        return std::make_shared<BackupService>(ref.container(), ref.watch(tableAccessProvider),
                                               ref.read(fileDeliveryProvider), ref.read(clockProvider));
    });

}  // namespace sorvantik
