/*
 * Runs whole pull rounds against the account server of the test harness and checks what ends up in
 * the local database. Records are put on the server through its admin routes as if another device
 * had written them, then round() builds a payload, pushes it through the gateway and hands the
 * response to the processor, page by page. Debts in the database and the watermark in the fixture
 * carry over from one round to the next, so the tests depend on how many rounds ran and in which
 * order.
 */
#include "app/core/services/sync/api_sync_gateway.h"
#include "app/core/services/sync/build_db_sync_data_processor.h"
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/tests/sync_server_fixture.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/sync_field_crypto.h"
#include "packages/sync/outbox/sync_payload_factory.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

// Used for the sign-in, the clock and the conflict inbox alike; entries posted for another client
// id would not reach this device.
const QString kDevice = QStringLiteral("5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6");
// The factory and the processor share this build. A record the processor books as not
// representable is thus not asked for again by the factory, and has to come back through a change
// on the server.
const QString kBuild = QStringLiteral("fedcba9876543210fedcba9876543210fedcba98");

Json classRow()
{
    return Json::parse(
        R"({"id":"c1","encrypted_name":"enc:7a","encrypted_subject":null,"school_year":"25/26","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2026-03-01T08:00:00.000Z"})");
}

// The class is fixed to c1, so classRow() has to be on the server for these students to find their
// parent.
Json studentRow(const char* id)
{
    auto row = Json::parse(
        R"({"id":"","class_id":"c1","encrypted_first_name":"enc:f","encrypted_last_name":"enc:l","seat":null,"updated_at":"2026-03-01T08:00:00.000Z"})");
    row["id"] = id;
    return row;
}

// The day is padded to two digits, so 2 becomes 2026-03-02.
Json gradeRow(const char* id, const char* student, int day)
{
    auto row = Json::parse(
        R"({"id":"","student_id":"","assessment_id":null,"date":"","encrypted_value":"enc:v1","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2026-03-01T08:00:00.000Z"})");
    row["id"] = id;
    row["student_id"] = student;
    row["date"] = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')).toStdString();
    return row;
}

// This device pulls what another device wrote on the account server of the harness, through the
// real gateway, payload factory and page processor.
class SyncPullEndToEndTest : public test::SyncServerTest
{
protected:
    // Signs in before anything is sent, since round() reaches the server through account.client.
    // The clock follows real time here, unlike a test that compares exact stamps.
    void SetUp() override
    {
        SyncServerTest::SetUp();
        account.signIn(test::kTeacherEmail, test::kTeacherPassword, kDevice);
        debts = std::make_shared<DbSyncDebts>(db());
        auto clock = std::make_shared<DbSyncClock>(db(), kDevice, [] { return Instant::now(); });
        factory = std::make_shared<SyncPayloadFactory>(SyncPayloadFactory::Parts{
            std::make_shared<DbSyncStore>(db()), std::make_shared<DbSyncOutbox>(db()),
            std::make_shared<DbSyncClocks>(db()), encryption, [] { return QStringLiteral("1.0.0"); },
            std::make_shared<DbSyncConflictAck>(db()), debts, clock, kBuild});
        processor = buildDbSyncDataProcessor(db(), encryption, kBuild);
    }

    // Another device writes the record, its tier-2 fields encrypted as this app does.
    void writeAsOtherDevice(const char* table, const Json& row)
    {
        const QString id = QString::fromStdString(row["id"].get<std::string>());
        // The cipher text is bound to the record id, so the row's own id has to be used for this
        // device to be able to decrypt it.
        const Json sent = SyncFieldCrypto::encryptOutbound(QString::fromLatin1(table), row, *encryption, id);
        server().adminOk("POST", syncPath("records"),
                         {{"table", table},
                          {"record_id", id.toStdString()},
                          {"op", "upsert"},
                          {"row", sent},
                          {"node", "other-device"}});
    }
    // Takes the row and its clocks as finished JSON and encrypts nothing itself. This is how a
    // test places contents on the server that writeAsOtherDevice() would not produce.
    void writeRaw(const char* table, const Json& row, const Json& clocks)
    {
        server().adminOk("POST", syncPath("raw"),
                         {{"table", table}, {"record_id", row["id"]}, {"row_json", row}, {"clocks_json", clocks}});
    }

    // One pull-only round: every page until the last, each applied as the engine does.
    SyncPayloadResult round()
    {
        // Grows with every page, so a record asked for on the first page is not asked for again on
        // the second. It starts empty in each round, which lets a debt that is still due be asked
        // for once more.
        QSet<RecordRef> asked;
        std::optional<QString> cursor;
        SyncPayloadResult first;
        // The upper bound ends the test should the server keep returning a cursor.
        for (int page = 0; page < 20; ++page) {
            const SyncPayloadResult payload =
                test::waitFor(factory->preparePayload(asked, 10'800'000, cursor, true, watermark));
            if (page == 0) {
                // The first payload is the one returned, because the refetch list and the conflict
                // acknowledgement of a round are looked up there.
                first = payload;
            }
            for (const RecordRef& record : payload.refetch) {
                asked.insert(record);
            }
            const SyncPushOutcome outcome = test::waitFor(gateway.push(SyncRequest{payload.envelope}));
            // Prints the index of the actual alternative before std::get throws on anything but
            // SyncAccepted.
            EXPECT_TRUE(std::holds_alternative<SyncAccepted>(outcome)) << outcome.index();
            const SyncResponse response = std::get<SyncAccepted>(outcome).response;
            const auto time =
                Instant::tryParseIso(QString::fromStdString(response.serverTimestamp().get<std::string>()));
            test::waitFor(processor->processResponse(response.object, time.value_or(Instant::now())));
            // A response without a watermark leaves the previous one in force, so the next request
            // still continues from a known point.
            if (response.watermark()) {
                watermark = response.watermark();
            }
            cursor = response.nextCursor();
            if (!cursor) {
                break;
            }
        }
        return first;
    }

    // Keyed by record, so the comparisons do not depend on the order in which the debts were
    // booked.
    std::map<RecordRef, DebtCause> owed()
    {
        std::map<RecordRef, DebtCause> causes;
        for (const BookedDebt& booked : test::waitFor(debts->all(nullptr))) {
            causes[booked.debt.record] = booked.debt.cause;
        }
        return causes;
    }

    ApiSyncGateway gateway{std::make_shared<SyncApi>(account.client)};
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x17'));
    std::shared_ptr<DbSyncDebts> debts;
    std::shared_ptr<SyncPayloadFactory> factory;
    std::shared_ptr<SyncDataProcessor> processor;
    // Empty until a response brings one, so the first round pulls from the beginning.
    std::optional<QString> watermark;
};

RecordRef grade(const char* id)
{
    return {QString::fromLatin1(id), QStringLiteral("grades")};
}

TEST_F(SyncPullEndToEndTest, AnotherDevicesRecordsArriveAndUnreadableOnesAreOwedUntilFixed)
{
    writeAsOtherDevice("school_classes", classRow());
    writeAsOtherDevice("students", studentRow("s1"));
    writeAsOtherDevice("grades", gradeRow("g1", "s1", 2));
    // Rows no device of this key could have written.
    Json undecryptable = SyncFieldCrypto::encryptOutbound(QStringLiteral("grades"), gradeRow("g2", "s1", 3),
                                                          *encryption, QStringLiteral("g2"));
    // Swaps in a date that was encrypted for g9. Key and format are right, but the cipher text
    // belongs to another record id, so decrypting it as part of g2 fails.
    undecryptable["date"] = SyncFieldCrypto::encryptOutbound(QStringLiteral("grades"), gradeRow("g9", "s1", 3),
                                                             *encryption, QStringLiteral("g9"))["date"];
    writeRaw("grades", undecryptable, Json::object());
    // The row itself is fine, but its clock is the number 7 where a clock text belongs, so g3
    // counts as malformed and not as unreadable.
    writeRaw("grades",
             SyncFieldCrypto::encryptOutbound(QStringLiteral("grades"), gradeRow("g3", "s1", 4), *encryption,
                                              QStringLiteral("g3")),
             Json{{"encrypted_value", 7}});
    // Student s9 is not on the server yet, so g4 can be read but has no parent to attach to.
    writeRaw("grades",
             SyncFieldCrypto::encryptOutbound(QStringLiteral("grades"), gradeRow("g4", "s9", 5), *encryption,
                                              QStringLiteral("g4")),
             Json::object());

    round();
    EXPECT_EQ(texts(QStringLiteral("SELECT school_year FROM school_classes")), QStringList{"25/26"});
    EXPECT_EQ(texts(QStringLiteral("SELECT date FROM grades")), QStringList{"2026-03-02"});
    EXPECT_EQ(owed(), (std::map<RecordRef, DebtCause>{
                          {grade("g2"), NotRepresentable{Unrepresentable::unreadable}},
                          {grade("g3"), NotRepresentable{Unrepresentable::malformed}},
                          {grade("g4"), ParentsMissing{{{QStringLiteral("s9"), QStringLiteral("students")}}}}}));

    // Fixed on the server, the unreadable ones come with the next pull and settle; the grade whose
    // pupil arrives with it is asked for by id in the round after.
    writeAsOtherDevice("grades", gradeRow("g2", "s1", 3));
    writeAsOtherDevice("grades", gradeRow("g3", "s1", 4));
    writeAsOtherDevice("students", studentRow("s9"));
    // g4 stays owed although s9 arrives in this round, because the request was put together before
    // the response with s9 was processed.
    round();
    EXPECT_EQ(owed(), (std::map<RecordRef, DebtCause>{
                          {grade("g4"), ParentsMissing{{{QStringLiteral("s9"), QStringLiteral("students")}}}}}));
    const SyncPayloadResult asked = round();
    EXPECT_EQ(asked.refetch, QList<RecordRef>{grade("g4")});
    EXPECT_TRUE(owed().empty());
    // g1 from the first round, g2 and g3 from the second, and g4 from the third.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM grades")), 4);
}

TEST_F(SyncPullEndToEndTest, AClassDeletedElsewhereTakesItsRowsAndTheInboxIsAcknowledged)
{
    writeAsOtherDevice("school_classes", classRow());
    writeAsOtherDevice("students", studentRow("s1"));
    writeAsOtherDevice("grades", gradeRow("g1", "s1", 2));
    round();
    // Makes sure there is a grade to lose, so the zero counts further down mean something.
    ASSERT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM grades")), 1);
    // A grade edited here and not pushed yet.
    test::waitFor(db()->update(QStringLiteral("UPDATE grades SET encrypted_value = 'enc:local' WHERE id = 'g1'")));

    server().adminOk("POST", syncPath("records"),
                     {{"table", "school_classes"}, {"record_id", "c1"}, {"op", "delete"}, {"node", "other-device"}});
    const auto entry = [](const char* record) {
        return Json{{"table_name", "students"}, {"record_id", record}, {"unit", "seat"},
                    {"lost_clock", "a"},        {"winner_clock", "b"}, {"kind", "field"}};
    };
    // s1 is listed twice to show that a record is named once in the notice however many entries it
    // has. s2 was never written in this test and is named all the same.
    server().adminOk("POST", syncPath("conflicts"),
                     {{"client_id", kDevice.toStdString()}, {"entries", {entry("s1"), entry("s1"), entry("s2")}}});
    round();

    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM students")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM grades")), 0);
    // The unpushed edit of g1 goes together with its grade, so no mutation is left for a record
    // that no longer exists. The discarded notice below is what remains of it.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), 0);
    const SyncNoticeBatch notices = test::waitFor(DbSyncNotices(db()).pending());
    EXPECT_EQ(notices, (SyncNoticeBatch{{SyncNoticeKind::discarded, {grade("g1")}},
                                        {SyncNoticeKind::replaced,
                                         {{QStringLiteral("s1"), QStringLiteral("students")},
                                          {QStringLiteral("s2"), QStringLiteral("students")}}}}));

    // The entries were taken in while the previous response was processed, so the acknowledgement
    // can travel with this request at the earliest. Its value 3 covers all three entries, the
    // repeated s1 included, and the server's inbox is empty afterwards.
    const SyncPayloadResult next = round();
    EXPECT_EQ(next.envelope["conflict_ack"], 3);
    EXPECT_EQ(server().adminOk("GET", syncPath("conflicts")), Json::array());
}

}  // namespace
