#pragma once

#include "app/core/providers/platform_providers.h"
#include "app/core/services/backup/backup_service.h"
#include "app/core/services/bootstrap/app_bootstrap_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/session/tests/session_fixture.h"
#include "app/core/time/time_providers.h"
#include "packages/crypto/data_encryption_service.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace sorvantik::test {

// A file delivery over real files: a save lands at `savedTo`, a pick hands a private copy of
// `picked` to the action (nothing picked while `picked` is empty). `beforePick` runs while the
// dialog would be open.
class BackupFileDelivery final : public FileDelivery
{
public:
    QString savedTo;
    QString savedName;
    QString picked;
    int picks = 0;
    std::function<QCoro::Task<void>()> beforePick;

    QCoro::Task<DeliveryResult> deliverBytes(ShareAnchor, QByteArray, QString, QString, QString) override
    {
        co_return DeliveryResult::unsupported;
    }
    QCoro::Task<DeliveryResult> writeAndDeliver(ShareAnchor, QString fileName, QString, QString,
                                                WriteCallback write) override
    {
        savedName = fileName;
        const QString staging = QDir(m_folder.path()).filePath(fileName);
        co_await write(staging);
        QFile::remove(savedTo);
        co_return QFile::rename(staging, savedTo) ? DeliveryResult::done : DeliveryResult::failed;
    }
    QCoro::Task<void> discardDeliveries() override { co_return; }
    QCoro::Task<void> discardStalePicks() override { co_return; }
    InterruptedSaves takeInterruptedSaves() override { return {}; }
    QCoro::Task<LeftVersionOutcome> saveLeftVersion(LeftSave) override { co_return LeftVersionGone{}; }
    Stream<LeftSave> leftSaves() override { return {}; }
    Stream<QString> supersededLeftSaves() override { return {}; }

protected:
    QCoro::Task<bool> pickFile(QStringList, QString, QStringList, PickAction action) override
    {
        ++picks;
        if (beforePick) {
            co_await beforePick();
        }
        if (picked.isEmpty()) {
            co_return false;
        }
        const QString copy = QDir(m_folder.path()).filePath(QStringLiteral("gewählt.sqlite"));
        QFile::remove(copy);
        QFile::copy(picked, copy);
        co_await action(copy);
        QFile::remove(copy);
        co_return true;
    }

private:
    QTemporaryDir m_folder;
};

// A boot chain that only counts its starts.
class CountedBackupBoot final : public AppBootstrapService
{
public:
    CountedBackupBoot(Ref& ref, std::shared_ptr<int> starts)
        : AppBootstrapService(ref, std::make_shared<SessionLife>())
        , m_starts(std::move(starts))
    {
    }
    void start() override { ++*m_starts; }
    void resume() override {}

private:
    std::shared_ptr<int> m_starts;
};

// A device with the real session controller, an open session over the real database in the test's
// data folder, one class with every encrypted field written under the session's key, an empty
// outbox, and backups through real files.
class BackupTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        delivery->savedTo = QDir(m_files.path()).filePath(QStringLiteral("backup.sqlite"));
        const std::shared_ptr<int> starts = boots;
        std::function<std::vector<Override>()> sessionBindings = [starts] {
            return std::vector<Override>{
                appBootstrapServiceProvider.overrideWith([starts](Ref& ref) -> std::shared_ptr<AppBootstrapService> {
                    return std::make_shared<CountedBackupBoot>(ref, starts);
                })};
        };
        std::vector<Override> bindings = serverBindings();
        bindings.push_back(fileDeliveryProvider.overrideWithValue(std::shared_ptr<FileDelivery>(delivery)));
        bindings.push_back(featureSessionBindingsProvider.overrideWithValue(sessionBindings));
        buildRoot(std::move(bindings));
        session = controller()->open(dekKey(), signIn(sessionToken()));
        ASSERT_TRUE(session);
        addClass(QStringLiteral("c1"), QStringLiteral("7a"));
        clearOutbox();
    }

    void TearDown() override
    {
        session.reset();
        test::waitFor(controller()->close());
        frames->endFrame();
        SessionTest::TearDown();
    }

    // A device against a real account server binds its client there and signs in with a real token.
    virtual std::vector<Override> serverBindings() { return {}; }
    virtual QString sessionToken() const { return QStringLiteral("eyJ.sitzung.sig"); }

    std::shared_ptr<BackupService> service() { return root().read(backupServiceProvider); }
    std::shared_ptr<DataEncryptionService> encryption() { return session->read(dataEncryptionServiceProvider); }
    QString filePath(const QString& name) const { return QDir(m_files.path()).filePath(name); }

    // A class row whose encrypted fields are cipher texts of `key` (the session's by default).
    void addClass(const QString& id, const QString& name, const DataEncryptionService* key = nullptr)
    {
        const DataEncryptionService& cipher = key ? *key : *encryption();
        auto field = [&](const char* column, const QString& value) {
            return cipher.encryptField(
                value, FieldCryptoContext{id, FieldId(QStringLiteral("school_classes"), QString::fromLatin1(column))});
        };
        test::waitFor(database()->execute(
            QStringLiteral("INSERT INTO school_classes (id, encrypted_name, school_year, semester1_oral_weight, "
                           "semester2_oral_weight, semester1_weight, exam_grading_system, participation_system, "
                           "color_index, updated_at) VALUES (?, ?, '25/26', 50, 40, 50, ?, ?, 3, "
                           "1700000000)"),
            {id, field("encrypted_name", name), field("exam_grading_system", QStringLiteral("de_1_6")),
             field("participation_system", QStringLiteral("de_1_6"))}));
    }
    void clearOutbox() { test::waitFor(database()->execute(QStringLiteral("DELETE FROM sync_mutations_log"))); }
    qint64 count(const QString& table)
    {
        return test::waitFor(database()->select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table))
            .first()
            .integer(QStringLiteral("n"));
    }
    QStringList classIds()
    {
        QStringList ids;
        for (const SqlRow& row :
             test::waitFor(database()->select(QStringLiteral("SELECT id FROM school_classes ORDER BY id")))) {
            ids.append(row.text(QStringLiteral("id")));
        }
        return ids;
    }
    // A backup of the live database as it is now.
    QString makeBackup()
    {
        EXPECT_EQ(test::waitFor(service()->exportDatabase(ShareAnchor{})), BackupResult::done);
        return delivery->savedTo;
    }
    BackupResult restore(const QString& file, bool acceptUnsynced = false)
    {
        delivery->picked = file;
        auto importing = service()->importDatabase(acceptUnsynced);
        // The old session goes after the frame, the reopened one is there at once.
        test::waitUntil(
            [&] {
                frames->endFrame();
                return importing.isReady();
            },
            30000);
        return test::waitFor(std::move(importing));
    }
    bool incomingLeft() const
    {
        for (const char* ending : {"", "-wal", "-shm", "-journal"}) {
            if (QFileInfo::exists(mainPath() + QStringLiteral(".incoming") + QLatin1String(ending))) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<BackupFileDelivery> delivery = std::make_shared<BackupFileDelivery>();
    // Boot chains started on the reopened session.
    std::shared_ptr<int> boots = std::make_shared<int>(0);
    SessionContainer session;

private:
    QTemporaryDir m_files;
};

}  // namespace sorvantik::test
