#pragma once

#include "app/core/platform/file_delivery.h"
#include "app/core/services/backup/backup_result.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock.h"
#include "packages/injection/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class AppDatabase;
class Container;
class DataEncryptionService;
struct DeviceClock;

// Writes a copy of the whole local database to a file the teacher chooses, and plays such a copy
// back under the open session: the file is checked (size, header, whole, our schema) and proven to
// belong to the account before anything is touched; the live file is replaced in one rename under a
// closed session, every restored record queued as a fresh write, and the session reopened. Lives in
// the root container, rebuilt with every new database object; made by make_shared.
class BackupService : public std::enable_shared_from_this<BackupService>
{
public:
    // Runs the copy of the database (behind a progress dialog, say); none: runs it as it is.
    using CopyRunner = std::function<QCoro::Task<void>(std::function<QCoro::Task<void>()> copy)>;

    BackupService(Container& root, std::shared_ptr<AppDatabase> database, std::shared_ptr<FileDelivery> delivery,
                  std::shared_ptr<const Clock> clock);
    // Virtual so that the settings section's tests can answer for it.
    virtual ~BackupService() = default;

    // "Sorvantik_Backup_YYYY-MM-DD.sqlite"
    static QString backupFileName(CalendarDay day);

    // done, cancelled, unsupportedOnWeb or failed.
    virtual QCoro::Task<BackupResult> exportDatabase(ShareAnchor anchor, CopyRunner aroundCopy = {});
    // `acceptUnsynced`: the teacher confirmed that unsynchronised changes may be lost.
    virtual QCoro::Task<BackupResult> importDatabase(bool acceptUnsynced);
    // The outbox holds an entry.
    virtual QCoro::Task<bool> hasUnsyncedChanges();

private:
    struct ImportOutcome;

    QCoro::Task<ImportOutcome> importInSection(bool acceptUnsynced);
    QCoro::Task<ImportOutcome> importPicked(QString picked, bool acceptUnsynced);
    QCoro::Task<std::optional<BackupResult>> prepareIncoming(QString picked, QString incoming,
                                                             std::shared_ptr<DataEncryptionService> encryption);
    QCoro::Task<ImportOutcome> seedAndReplace(QString incoming, QString target, bool acceptUnsynced,
                                              std::shared_ptr<Container> session);
    QCoro::Task<void> swapBody(QString incoming, QString target, bool acceptUnsynced, std::shared_ptr<bool> swapped);
    QCoro::Task<void> seedAndRename(QString incoming, QString target, DeviceClock clock);
    QCoro::Task<void> copyInto(QString path, CopyRunner aroundCopy);

    Container& m_root;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<FileDelivery> m_delivery;
    std::shared_ptr<const Clock> m_clock;
};

// Inside one write of the database: with unsynchronised changes not accepted and an outbox entry
// present, false; otherwise the device clock is read and the seeding runs with it, true.
QCoro::Task<bool> swapUnlessUnsynced(AppDatabase& database, bool acceptUnsynced,
                                     std::function<QCoro::Task<void>(DeviceClock)> seeding);

// Runs the session's boot chain when the container is still the open session.
void bootSessionIfCurrent(Container& root, const std::shared_ptr<Container>& container);

// Deletes the incoming copy's side files and then the copy; a file that stays is logged.
void discardIncoming(const QString& incoming);

// Root-shared: the backup service over the current database object.
extern const Provider<std::shared_ptr<BackupService>> backupServiceProvider;

}  // namespace sorvantik
