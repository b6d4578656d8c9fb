/*
 * Runs the client side of a push against a live account server: rows written to the device
 * database become an envelope in the payload factory, the gateway sends it, and the server's
 * records are read back through its admin paths. The order of the exchanges matters, because the
 * first one yields the server time for the clock and the watermark that the second payload is
 * built with. The outbox ids are marked as synced after the server has accepted their mutations.
 * At the end the same envelope is sent again, and the stored records must not change.
 */
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/tests/sync_server_fixture.h"
#include "packages/sync/outbox/sync_payload_factory.h"
#include "packages/sync/sync_transport_failure.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

const QString kDevice = QStringLiteral("0b6a1c2e-3d4f-4a5b-8c6d-7e8f9a0b1c2d");

// A device with its real database, outbox and clock, pushing through the real gateway to the
// account server of the harness.
class SyncPushEndToEndTest : public test::SyncServerTest
{
protected:
    void SetUp() override
    {
        SyncServerTest::SetUp();
        // The base set-up has just reset the server and made this account, so the sign-in has to
        // follow it.
        account.signIn(test::kTeacherEmail, test::kTeacherPassword, kDevice);
        clock = std::make_shared<DbSyncClock>(db(), kDevice, [] { return Instant::now(); });
        outbox = std::make_shared<DbSyncOutbox>(db());
        // The factory shares the outbox and clock objects of the fixture, so markSynced() and
        // learnServerTime() act on the very objects the next payload is built from.
        factory = std::make_shared<SyncPayloadFactory>(SyncPayloadFactory::Parts{
            std::make_shared<DbSyncStore>(db()), outbox, std::make_shared<DbSyncClocks>(db()), encryption,
            [] { return QStringLiteral("1.0.0"); }, std::make_shared<DbSyncConflictAck>(db()),
            std::make_shared<DbSyncDebts>(db()), clock, QStringLiteral("build-1")});
    }

    SyncAccepted push(const Json& envelope)
    {
        const SyncPushOutcome outcome = test::waitFor(gateway.push(SyncRequest{envelope}));
        // EXPECT records the failure and goes on; std::get then throws std::bad_variant_access, so
        // a test does not continue with an answer that was not accepted.
        EXPECT_TRUE(std::holds_alternative<SyncAccepted>(outcome)) << outcome.index();
        return std::get<SyncAccepted>(outcome);
    }
    Json records() const { return server().adminOk("GET", syncPath("records")); }
    qsizetype syncRequestsLogged() const
    {
        qsizetype count = 0;
        for (const Json& entry : server().adminOk("GET", QStringLiteral("/admin/requests?since=0"))) {
            // The comparison counts as 0 or 1, so requests to other paths, such as the admin ones,
            // add nothing.
            count += entry["path"] == "/sync/";
        }
        return count;
    }

    ApiSyncGateway gateway{std::make_shared<SyncApi>(account.client)};
    // The factory encrypts with this same object, which lets the test decrypt a value the server
    // has stored.
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));
    std::shared_ptr<DbSyncClock> clock;
    std::shared_ptr<DbSyncOutbox> outbox;
    std::shared_ptr<SyncPayloadFactory> factory;
};

TEST_F(SyncPushEndToEndTest, AClassWithThreeStudentsReachesTheServerWithItsClocksAndCipherTexts)
{
    auto klass = Json::parse(
        R"({"id":"c1","encrypted_name":"enc:7a","encrypted_subject":null,"school_year":"25/26","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2026-03-01T08:00:00.000Z"})");
    // The class goes in before the students whose class_id names it.
    test::waitFor(db()->run(upsertOf(QStringLiteral("school_classes"), klass)));
    for (const char* id : {"s1", "s2", "s3"}) {
        auto student = Json::parse(
            R"({"id":"","class_id":"c1","encrypted_first_name":"enc:f","encrypted_last_name":"enc:l","seat":null,"updated_at":"2026-03-01T08:00:00.000Z"})");
        student["id"] = id;
        test::waitFor(db()->run(upsertOf(QStringLiteral("students"), student)));
    }

    // The first exchange only pulls and teaches the clock the server's time.
    const Instant sent = Instant::now();
    // Four rows are already written here, yet the envelope must carry no mutations: there is no
    // watermark, and the clock has not learned the server's time.
    const SyncPayloadResult first =
        test::waitFor(factory->preparePayload({}, 10'800'000, std::nullopt, false, std::nullopt));
    EXPECT_EQ(first.envelope["mutations"], Json::array());
    const SyncAccepted pulled = push(first.envelope);
    const auto serverTime =
        Instant::tryParseIso(QString::fromStdString(pulled.response.serverTimestamp().get<std::string>()));
    ASSERT_TRUE(serverTime.has_value());
    // sent was taken before the first payload was built, so it and the present instant enclose the
    // whole exchange in which the server gave its time.
    test::waitFor(clock->learnServerTime(*serverTime, Instant::now(), sent));

    const SyncPayloadResult second =
        test::waitFor(factory->preparePayload({}, 10'800'000, std::nullopt, false, pulled.response.watermark()));
    // One class and three students make four mutations.
    ASSERT_EQ(second.envelope["mutations"].size(), 4u);
    const SyncAccepted accepted = push(second.envelope);
    EXPECT_TRUE(accepted.response.rejections().isEmpty());
    test::waitFor(outbox->markSynced(second.outboxIds));

    const Json stored = records();
    ASSERT_EQ(stored.size(), 4u) << stored.dump();
    for (const Json& mutation : second.envelope["mutations"]) {
        // Matching by record id and table together keeps the check independent of the order in
        // which the server lists its records.
        const auto record = std::find_if(stored.begin(), stored.end(), [&](const Json& r) {
            return r["record_id"] == mutation["record_id"] && r["table"] == mutation["table_name"];
        });
        ASSERT_NE(record, stored.end()) << mutation["record_id"];
        // Compared without member order: the server keeps its own.
        EXPECT_EQ(nlohmann::json((*record)["field_clocks"]), nlohmann::json(mutation["fields"])) << "captured clocks";
        EXPECT_EQ(nlohmann::json((*record)["row"]), nlohmann::json(mutation["payload"]));
    }
    const auto storedClass =
        std::find_if(stored.begin(), stored.end(), [](const Json& r) { return r["table"] == "school_classes"; });
    // The device row holds school_year as plain text; what reaches the server must be cipher text.
    const QString cipher = QString::fromStdString((*storedClass)["row"]["school_year"].get<std::string>());
    EXPECT_NE(cipher, QStringLiteral("25/26"));
    // Decryption needs the same context of record id and field id that belongs to the value, here
    // c1 and school_classes.school_year.
    EXPECT_EQ(
        encryption->decryptField(
            cipher, FieldCryptoContext{QStringLiteral("c1"), FieldId(QStringLiteral("school_classes.school_year"))}),
        QStringLiteral("25/26"));

    // The answer to the same request is lost after the server committed it; the request comes
    // again (resent by the HTTP stack, or by the next round): nothing changes but the echo.
    server().admin("DELETE", QStringLiteral("/admin/requests"));
    server().fault({{"path", "/sync/"}}, {{"drop_after_commit", true}});
    // push() is not used here, because a lost answer may also surface as an exception; the text
    // tells the three outcomes apart.
    std::string afterDrop;
    try {
        const SyncPushOutcome outcome = test::waitFor(gateway.push(SyncRequest{second.envelope}));
        afterDrop = std::holds_alternative<SyncAccepted>(outcome) ? "accepted" : "other";
    } catch (const SyncTransportFailure&) {
        afterDrop = "transport";
    }
    EXPECT_EQ(afterDrop, "accepted") << "Qt sends the POST again on a new connection";
    // The request log was emptied just before the fault was set, so the two are the dropped
    // request and its repeat.
    EXPECT_EQ(syncRequestsLogged(), 2);
    EXPECT_EQ(records(), stored);

    // An explicit repeat, although the outbox already counts these entries as synced: the server
    // must accept it without rejections and keep every record as it was.
    const SyncAccepted again = push(second.envelope);
    EXPECT_TRUE(again.response.rejections().isEmpty());
    EXPECT_EQ(records(), stored);
}

}  // namespace
