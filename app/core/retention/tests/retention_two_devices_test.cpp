/*
 * Syncs two devices of one account through a test server and checks that a purge on one arrives on
 * the other. Device A uploads first and B downloads after it, once for the initial rows and once
 * for the deletions. The two databases are compared by the primary keys of every synchronised
 * table, so a row too many is noticed as well as a row too few. The server is shared by the suite
 * and reset for each test.
 */
#include "app/core/retention/tests/retention_purge_fixture.h"
#include "app/core/services/sync/tests/sync_engine_fixture.h"
#include "packages/sync/sync_contract.h"
#include "tests/support/account_client.h"

#include <memory>

namespace sorvantik::test {
namespace {

// Each id is used both for the sign-in and for the sync engine of its device, so the two must
// differ between A and B.
const QString kDeviceA = QStringLiteral("0a0a0a0a-1b1b-4c2c-8d3d-4e4e4e4e4e4e");
const QString kDeviceB = QStringLiteral("0b0b0b0b-1c1c-4d2d-8e3e-4f4f4f4f4f4f");

// Device A holds the purge fixture's three years, queued for the account server of the harness;
// device B is a second database of the same account that starts empty.
class RetentionTwoDevicesTest : public RetentionPurgeFixture
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    // Set in the constructor because the base SetUp runs later and has to find the flag already in
    // place. The queued rows are what A uploads in its first sync.
    RetentionTwoDevicesTest() { keepOutbox = true; }

    void SetUp() override
    {
        RetentionPurgeFixture::SetUp();
        // The server outlives the single test, so it is reset before the account is added. The
        // account is added once, and both clients sign in to it.
        s_server->adminOk("POST", QStringLiteral("/admin/reset"));
        clientA.addAccount(kTeacherEmail, kTeacherPassword);
        clientA.signIn(kTeacherEmail, kTeacherPassword, kDeviceA);
        clientB.signIn(kTeacherEmail, kTeacherPassword, kDeviceB);
        // The deleter does nothing because detachedDatabase hands out a reference: this pointer
        // only lends the database to the device and must not delete it.
        databaseB =
            std::shared_ptr<AppDatabase>(&detachedDatabase(pathIn(QStringLiteral("b.sqlite"))), [](AppDatabase*) {});
        a = std::make_unique<SyncTestDevice>(db, kDeviceA, encryption);
        // B gets the same encryption object as A, as both belong to one account.
        b = std::make_unique<SyncTestDevice>(databaseB, kDeviceB, encryption);
        a->startOn(clientA.client);
        b->startOn(clientB.client);
    }
    void TearDown() override
    {
        // Both engines are disposed while their devices and databases still exist, and only then
        // does the base fixture take down its own part.
        a->engine->dispose();
        b->engine->dispose();
        a.reset();
        b.reset();
        RetentionPurgeFixture::TearDown();
    }

    static void sync(SyncTestDevice& device) { sorvantik::test::waitFor(device.engine->performSync()); }
    // The keys of every synchronised table's rows on the device.
    static QMap<QString, QStringList> keys(SyncTestDevice& device)
    {
        QMap<QString, QStringList> found;
        for (const SyncTable& table : syncContract()) {
            QStringList ids;
            // The cast gives text for integer keys too, which std::get<QString> needs, since it
            // throws on any other type. Sorting by the key makes the lists comparable whatever
            // order the rows arrived in.
            const SqlRows rows = sorvantik::test::waitFor(device.database->select(
                QStringLiteral("SELECT CAST(%1 AS TEXT) FROM %2 ORDER BY 1").arg(table.primaryKey, table.name)));
            for (const SqlRow& row : rows) {
                ids.append(std::get<QString>(row.at(0)));
            }
            found.insert(table.name, ids);
        }
        return found;
    }

    static inline std::unique_ptr<AccountServer> s_server;
    // The reference is taken when the test object is constructed. That works because
    // SetUpTestSuite has created the server before the first test object exists.
    AccountClient clientA{*s_server};
    AccountClient clientB{*s_server};
    std::shared_ptr<AppDatabase> databaseB;
    std::unique_ptr<SyncTestDevice> a;
    std::unique_ptr<SyncTestDevice> b;
};

TEST_F(RetentionTwoDevicesTest, APurgeOnOneDeviceRemovesExactlyThePurgedRowsFromTheOther)
{
    sync(*a);
    sync(*b);
    const QMap<QString, QStringList> before = keys(*a);
    // Both devices must start out equal, or a difference after the purge could stem from the first
    // sync.
    ASSERT_EQ(keys(*b), before);
    ASSERT_EQ(before.value(QStringLiteral("school_classes")).size(), 3);

    const auto retention = service();
    const RetentionScope scope = sorvantik::test::waitFor(retention->findEligible(AskAfterYears{3}, kNow));
    ASSERT_EQ(scope.years, QStringList({"19/20", "20/21"}));
    sorvantik::test::waitFor(retention->purge(scope));
    const QMap<QString, QStringList> purged = keys(*a);
    EXPECT_EQ(purged.value(QStringLiteral("school_classes")), QStringList{classIds.value(QStringLiteral("24/25"))});

    // The order matters: A has to upload its deletions before B asks for changes.
    sync(*a);
    sync(*b);
    EXPECT_EQ(keys(*b), purged);
    // Every table that hangs on a class lost rows on B as on A; the trace came along.
    for (const QString& table : {QStringLiteral("students"), QStringLiteral("grades"), QStringLiteral("holidays"),
                                 QStringLiteral("school_years"), QStringLiteral("untis_lessons")}) {
        // Equal keys alone would also hold if the purge had removed nothing, so these tables must
        // really have shrunk.
        EXPECT_LT(purged.value(table).size(), before.value(table).size()) << table.toStdString();
    }
    EXPECT_TRUE(purged.value(QStringLiteral("app_settings")).contains(QStringLiteral("retention_last_purge")));
}

}  // namespace
}  // namespace sorvantik::test
