#include "app/core/providers/api_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/services/backup/database_file_swap.h"
#include "app/core/services/backup/tests/backup_fixture.h"
#include "app/core/services/sync/tests/sync_engine_fixture.h"
#include "tests/support/account_client.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

const QString kDeviceA = QStringLiteral("1a1a1a1a-2b2b-4c3c-8d4d-5e5e5e5e5e5e");
const QString kDeviceB = QStringLiteral("1b1b1b1b-2c2c-4d3d-8e4e-5f5f5f5f5f5f");

// The backup fixture's device with its session's own engine and real-time channel against the
// account server of the harness, and a second device of the same account with a database of its
// own.
class BackupLiveSessionTest : public test::BackupTest
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        s_server->adminOk("POST", QStringLiteral("/admin/reset"));
        accountB.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        m_token = accountA.signIn(test::kTeacherEmail, test::kTeacherPassword, kDeviceA);
        accountB.signIn(test::kTeacherEmail, test::kTeacherPassword, kDeviceB);
        test::waitFor(device.prefs->write(PrefKeys::syncClientId, kDeviceA));
        test::BackupTest::SetUp();
        databaseB =
            std::shared_ptr<AppDatabase>(&detachedDatabase(pathIn(QStringLiteral("b.sqlite"))), [](AppDatabase*) {});
        b = std::make_unique<test::SyncTestDevice>(databaseB, kDeviceB,
                                                   std::make_shared<DataEncryptionService>(dekKey()->bytes()));
        b->startOn(accountB.client);
    }
    void TearDown() override
    {
        setRestoreStepObserver({});
        s_server->adminOk("POST", QStringLiteral("/admin/faults/release"));
        b->engine->dispose();
        b.reset();
        test::BackupTest::TearDown();
    }

    std::vector<Override> serverBindings() override
    {
        return {apiClientProvider.overrideWith([](Ref& ref) {
            return std::make_shared<ApiClient>(ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr,
                                               s_server->baseUrl());
        })};
    }
    QString sessionToken() const override { return m_token; }

    // The engine and the channel of the session open now.
    std::shared_ptr<SyncOrchestrator> engineA() { return session->read(syncServiceProvider); }
    void syncA() { test::waitFor(engineA()->performSync()); }
    void syncB() { test::waitFor(b->engine->performSync()); }
    void connectA() { test::waitFor(session->read(syncConnectivityProvider)->connect(m_token)); }
    static int channelsOfA()
    {
        int found = 0;
        const Json listed = s_server->adminOk("GET", QStringLiteral("/admin/ws"));
        for (const Json& channel : listed["connections"]) {
            found += channel["client_id"] == kDeviceA.toStdString() ? 1 : 0;
        }
        return found;
    }
    static int exchangesAnswered()
    {
        int found = 0;
        const Json logged = s_server->adminOk("GET", QStringLiteral("/admin/requests?since=0"));
        for (const Json& entry : logged) {
            found += entry["path"] == "/sync/" && entry["status"] == 200 ? 1 : 0;
        }
        return found;
    }
    // "id:colour" of every class of a database.
    static QStringList classes(AppDatabase& database)
    {
        QStringList found;
        for (const SqlRow& row :
             test::waitFor(database.select(QStringLiteral("SELECT id, color_index FROM school_classes ORDER BY id")))) {
            found.append(row.text(QStringLiteral("id")) + u':'
                         + QString::number(row.integer(QStringLiteral("color_index"))));
        }
        return found;
    }

    static inline std::unique_ptr<test::AccountServer> s_server;
    test::AccountClient accountA{*s_server};
    test::AccountClient accountB{*s_server};
    std::shared_ptr<AppDatabase> databaseB;
    std::unique_ptr<test::SyncTestDevice> b;

private:
    QString m_token;
};

TEST_F(BackupLiveSessionTest, ARestoreDuringASyncRoundWithTheChannelOpenEndsWithTheRestoredDataOnTheOtherDevice)
{
    // The server knows 8b when the backup is taken; afterwards 8b changes colour and 9c comes. (The
    // fixture's 7a was never sent: the first full pull drops it.)
    addClass(QStringLiteral("c2"), QStringLiteral("8b"));
    syncA();
    ASSERT_EQ(classes(*database()), QStringList{"c2:3"});
    const QString backup = makeBackup();
    test::waitFor(database()->execute(QStringLiteral("UPDATE school_classes SET color_index = 9 WHERE id = 'c2'")));
    addClass(QStringLiteral("c3"), QStringLiteral("9c"));
    syncA();
    syncB();
    ASSERT_EQ(classes(*databaseB), (QStringList{"c2:9", "c3:3"}));

    connectA();
    ASSERT_TRUE(test::waitUntil([] { return channelsOfA() == 1; }));
    syncA();
    // The next exchange of this device is held at the server: B's write signals it over the
    // channel, and its round waits for the answer.
    s_server->fault({{"path", "/sync/"}, {"client_id", kDeviceA.toStdString()}}, {{"hang", true}});
    test::waitFor(databaseB->execute(QStringLiteral("UPDATE school_classes SET color_index = 5 WHERE id = 'c3'")));
    syncB();
    ASSERT_TRUE(test::waitUntil(
        [] { return s_server->adminOk("GET", QStringLiteral("/admin/faults"))[0]["fired"].get<int>() == 1; }));

    // Once the backup has passed its checks the held round gets its answer, and its import runs
    // into the last moments before the swap.
    QStringList steps;
    setRestoreStepObserver([&steps](const QString& step) {
        steps.append(step);
        if (step == QStringLiteral("kopiert")) {
            const int answered = exchangesAnswered();
            s_server->adminOk("POST", QStringLiteral("/admin/faults/release"));
            EXPECT_TRUE(test::waitUntil([answered] { return exchangesAnswered() > answered; }));
        }
    });
    const SessionContainer before = session;
    ASSERT_EQ(restore(backup), BackupResult::done);
    EXPECT_EQ(steps, (QStringList{"kopiert", "einspielen", "eingespielt", "gesichert", "geräumt", "getauscht"}));

    // The reopened session holds the backup's rows whole, nothing of the interrupted round, and
    // every row waits as a fresh write; the old session's channel is gone.
    session = root().read(sessionControllerProvider);
    ASSERT_TRUE(session);
    EXPECT_NE(session, before);
    EXPECT_EQ(classes(*database()), QStringList{"c2:3"});
    EXPECT_GE(count(QStringLiteral("sync_mutations_log")), 1);
    EXPECT_EQ(test::RawDb(mainPath()).texts(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    EXPECT_TRUE(test::waitUntil([] { return channelsOfA() == 0; }));

    // As its boot chain does: the channel opens again and the seeded writes go out.
    connectA();
    EXPECT_TRUE(test::waitUntil([] { return channelsOfA() == 1; }));
    syncA();
    EXPECT_EQ(count(QStringLiteral("sync_mutations_log")), 0);

    // The other device takes the restored rows over its later ones; 9c, made after the backup,
    // stays on both devices.
    syncB();
    EXPECT_EQ(classes(*databaseB), (QStringList{"c2:3", "c3:5"}));
    syncA();
    EXPECT_EQ(classes(*database()), classes(*databaseB));
}

}  // namespace
}  // namespace sorvantik
