/*
 * Checks what SyncPayloadFactory puts into a sync request, using a real test database in place of
 * mocks. Rows written through the fixture are captured in sync_mutations_log, and preparePayload
 * turns that log, the mirrored field clocks, the import debts and the conflict acknowledgement
 * into one JSON envelope. Mutations appear only after align() has given the clock a server time,
 * so the tests that expect a push call it before prepare(). Time is under test control twice:
 * SQLite's own clock stamps the captures, and deviceNow feeds DbSyncClock.
 */
#include "app/core/services/sync/database/db_sync_clock.h"
#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "packages/observability/app_observability.h"
#include "packages/observability/condition.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/sync_field_crypto.h"
#include "packages/sync/outbox/sync_payload_factory.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

// The row builders below carry this same instant in updated_at.
constexpr qint64 kNowMs = 1'772'352'000'000;  // 2026-03-01T08:00:00Z
// Large enough that even 500 deletions fit, so a test that passes no budget of its own does not
// meet the size limit.
constexpr int64_t kBudget = 10'800'000;
const QString kDevice = QStringLiteral("device-1");

// What the logger reported: condition names and the areas of errors.
class PayloadReports final : public ErrorReporter
{
public:
    // Rethrows the pointer to recover the concrete type, because an exception_ptr cannot be
    // inspected directly. A ConditionReport is stored under its bare report name, anything else as
    // "error " plus the diagnostic's name, or "error " alone without a diagnostic. The catch-all
    // keeps the exception from leaving the coroutine.
    QCoro::Task<void> reportError(std::exception_ptr error, StackTrace, LogArea,
                                  std::optional<Diagnostic> diagnostic) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const ConditionReport& condition) {
            names.append(condition.reportName());
        } catch (...) {
            names.append(QStringLiteral("error ") + (diagnostic ? diagnostic->name : QString()));
        }
        co_return;
    }
    QStringList names;
};

// Builds a complete row, not just the changed columns, so a test can compare a mutation's whole
// payload with it. The school year is the one value here that the factory is expected to encrypt;
// the "enc:" texts travel as they are.
Json classRow(const QString& id, int color = 3, const char* name = "enc:7a")
{
    auto row = Json::parse(
        R"({"id":"","encrypted_name":"","encrypted_subject":null,"school_year":"25/26","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2026-03-01T08:00:00.000Z"})");
    row["id"] = id.toStdString();
    row["color_index"] = color;
    row["encrypted_name"] = name;
    return row;
}

// The class named by classId has to be written first, since a student row refers to its class.
Json studentRow(const QString& id, const QString& classId, const char* first = "enc:f1")
{
    auto row = Json::parse(
        R"({"id":"","class_id":"","encrypted_first_name":"","encrypted_last_name":"enc:l1","seat":null,"updated_at":"2026-03-01T08:00:00.000Z"})");
    row["id"] = id.toStdString();
    row["class_id"] = classId.toStdString();
    row["encrypted_first_name"] = first;
    return row;
}

class SyncPayloadFactoryTest : public test::SyncAdapterTest
{
protected:
    // The base fixture comes first because db() is used by every store built here. makeFactory()
    // comes last because it copies the shared pointers held in outbox, clocks, conflictAck, debts
    // and clock, which would still be null earlier. The clock's lambda reads deviceNow at each
    // call, not once at setup.
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        setSqliteNowMs(kNowMs);
        AppObservability::setReporter(reports);
        outbox = std::make_shared<DbSyncOutbox>(db());
        clock = std::make_shared<DbSyncClock>(db(), kDevice, [this] { return deviceNow; });
        debts = std::make_shared<DbSyncDebts>(db());
        clocks = std::make_shared<DbSyncClocks>(db());
        conflictAck = std::make_shared<DbSyncConflictAck>(db());
        factory = makeFactory(QStringLiteral("build-2"));
    }
    // The reporter is set process-wide, so it is taken out again here; otherwise later tests would
    // go on reporting into this test's list.
    void TearDown() override
    {
        AppObservability::setReporter(nullptr);
        SyncAdapterTest::TearDown();
    }

    // The build is a parameter because a debt remembers which build booked it. A second factory
    // over the same stores lets one test see the same debts through the eyes of another build.
    std::shared_ptr<SyncPayloadFactory> makeFactory(const QString& build)
    {
        return std::make_shared<SyncPayloadFactory>(
            SyncPayloadFactory::Parts{std::make_shared<DbSyncStore>(db()), outbox, clocks, encryption,
                                      [] { return QStringLiteral("1.0.0"); }, conflictAck, debts, clock, build});
    }

    // A local write at that time: the capture triggers stamp it and add an outbox row.
    void write(const QString& table, const Json& record, qint64 atMs)
    {
        // The time has to be set before the upsert runs, as the capture stamp is taken during the
        // statement. It stays in force afterwards, so a later statement without its own
        // setSqliteNowMs gets this stamp too.
        setSqliteNowMs(atMs);
        test::waitFor(db()->run(upsertOf(table, record)));
    }
    // Forgets the captures of preparatory writes while the rows themselves stay in their tables,
    // so only what a test writes afterwards can travel.
    void clearOutbox() { test::waitFor(db()->update(QStringLiteral("DELETE FROM sync_mutations_log"))); }
    // Gives the clock three equal instants, so it learns of no difference between device and
    // server. Captured ticks therefore go out unshifted, which is what lets hlc() predict the
    // clocks in the envelope.
    void align()
    {
        const Instant now = Instant::fromEpochMillis(kNowMs);
        test::waitFor(clock->learnServerTime(now, now, now));
    }
    // Outbox rows written by hand, in this order: (id, table, record, operation, wall µs).
    void addOutbox(const QString& id, const QString& table, const QString& record, const QString& operation,
                   qint64 wall)
    {
        test::waitFor(db()->insert(
            QStringLiteral("INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                           "capture_wall_us, capture_counter, status, retry_count) VALUES (?, ?, ?, ?, '*', ?, 0, "
                           "'pending', 0)"),
            id, table, record, operation, wall));
    }
    // Asks for the first page, without a cursor and with a fixed watermark. The asked set names
    // records already requested, which the factory then leaves out of the refetch list.
    SyncPayloadResult prepare(int64_t budget = kBudget, bool pullOnly = false, QSet<RecordRef> asked = {})
    {
        return test::waitFor(
            factory->preparePayload(std::move(asked), budget, std::nullopt, pullOnly, QStringLiteral("e1:4")));
    }
    QList<OutboxEntry> entries() { return test::waitFor(outbox->allEntries(nullptr)); }
    // The text a captured tick should have in the envelope, with this device as its node. It
    // matches only after align(), when no offset is added to the wall time.
    static QString hlc(const Tick& tick)
    {
        return formatHlc(Instant::fromEpochMicros(tick.wallUs), tick.counter, kDevice);
    }
    // Keeps the order of the array, so tests can check the sending order and not only the content.
    static QStringList idsOf(const Json& mutations)
    {
        QStringList ids;
        for (const Json& mutation : mutations) {
            ids.append(QString::fromStdString(mutation["id"].get<std::string>()));
        }
        return ids;
    }

    std::shared_ptr<PayloadReports> reports = std::make_shared<PayloadReports>();
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x21'));
    // Declared before clock, whose lambda reads it through the fixture.
    Instant deviceNow = Instant::fromEpochMillis(kNowMs);
    std::shared_ptr<DbSyncOutbox> outbox;
    std::shared_ptr<DbSyncClock> clock;
    std::shared_ptr<DbSyncDebts> debts;
    std::shared_ptr<DbSyncClocks> clocks;
    std::shared_ptr<DbSyncConflictAck> conflictAck;
    std::shared_ptr<SyncPayloadFactory> factory;
};

// Compares the serialized text because key order matters here, which a comparison of parsed
// objects might not show. The clock has not learned the server time in this test, yet with an
// empty outbox nothing is reported as pending.
TEST_F(SyncPayloadFactoryTest, ABareBodyCarriesItsSevenKeysInOrder)
{
    const SyncPayloadResult result =
        test::waitFor(factory->preparePayload({}, kBudget, std::nullopt, false, std::nullopt));
    EXPECT_EQ(
        result.envelope.dump(),
        R"({"client_id":"device-1","watermark":null,"cursor":null,"mutations":[],"format_version":8,"schema_version":"17","app_version":"1.0.0"})");
    EXPECT_FALSE(result.morePending);
    EXPECT_TRUE(result.outboxIds.isEmpty());
}

TEST_F(SyncPayloadFactoryTest, SeveralWritesOfOneRecordTravelAsOneMutation)
{
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1")), kNowMs);
    // Drops the capture of the insert, so the three writes that follow are updates of a known row
    // and each records just the columns it changed.
    clearOutbox();
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1"), 5), kNowMs + 1000);
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1"), 5, "enc:8b"), kNowMs + 2000);
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1"), 6, "enc:8b"), kNowMs + 3000);
    // Read before prepare() so that the expected ids and ticks come from the log itself. The first
    // write changes the colour from 3 to 5, the second the name to enc:8b, the third the colour
    // from 5 to 6.
    const QList<OutboxEntry> written = entries();
    ASSERT_EQ(written.size(), 3);
    align();

    const SyncPayloadResult result = prepare();

    ASSERT_EQ(result.envelope["mutations"].size(), 1u);
    const Json& mutation = result.envelope["mutations"][0];
    EXPECT_EQ(mutation["id"], written[2].id.toStdString());
    EXPECT_EQ(mutation["operation_type"], "UPSERT");
    // Each field carries the tick of the last write that changed it: the colour that of the third
    // write, the name that of the second. The first write's tick does not appear, as its colour
    // was overwritten.
    EXPECT_EQ(mutation["fields"], (Json{{"color_index", hlc(written[2].tick).toStdString()},
                                        {"encrypted_name", hlc(written[1].tick).toStdString()}}));
    // No clocks were mirrored for c1, so there is nothing to name as the state the edit was based
    // on.
    EXPECT_EQ(mutation["base"], Json::object());
    const QList<QString> all{written[0].id, written[1].id, written[2].id};
    // All three log rows are listed, flat and under the id of the mutation that absorbed them, so
    // the folded rows can still be traced to it.
    EXPECT_EQ(result.outboxIds, all);
    EXPECT_EQ(result.outboxIdsByMutation, (std::map<QString, QList<QString>>{{written[2].id, all}}));

    // The row as it stands, its school year as cipher text bound to the record.
    Json payload = mutation["payload"];
    EXPECT_EQ(encryption->decryptField(
                  QString::fromStdString(payload["school_year"].get<std::string>()),
                  FieldCryptoContext{QStringLiteral("c1"), FieldId(QStringLiteral("school_classes.school_year"))}),
              QStringLiteral("25/26"));
    // payload is a copy, so putting the plain value back allows the comparison with the whole row
    // without touching the envelope, which is searched for that same text below.
    payload["school_year"] = "25/26";
    EXPECT_EQ(payload, classRow(QStringLiteral("c1"), 6, "enc:8b"));
    EXPECT_EQ(result.envelope.dump().find("25/26"), std::string::npos) << "no tier-2 value in clear";
}

TEST_F(SyncPayloadFactoryTest, ARowDeletedAfterTwoUpdatesGoesAsOneDeletionWithTheNewestCaptureAndTheBase)
{
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1")), kNowMs);
    write(QStringLiteral("students"), studentRow(QStringLiteral("s1"), QStringLiteral("c1")), kNowMs);
    // A clock from another node, d2, one hour before the local writes. It stands for the version
    // this device last saw from the server.
    const QString seen = QStringLiteral("2026-03-01T07:00:00.000000Z_0000_d2");
    const std::map<RecordRef, FieldClockMap> mirror{
        {RecordRef{QStringLiteral("s1"), QStringLiteral("students")},
         {{QStringLiteral("encrypted_first_name"), seen}, {QStringLiteral("updated_at"), seen}}}};
    // The mirror also holds a clock for updated_at, which lets the test show that this column is
    // left out of the base.
    inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await clocks->replace(scope, mirror); });
    clearOutbox();
    write(QStringLiteral("students"), studentRow(QStringLiteral("s1"), QStringLiteral("c1"), "enc:f2"), kNowMs + 1000);
    write(QStringLiteral("students"), studentRow(QStringLiteral("s1"), QStringLiteral("c1"), "enc:f3"), kNowMs + 2000);
    setSqliteNowMs(kNowMs + 3000);
    test::waitFor(db()->update(QStringLiteral("DELETE FROM students WHERE id = 's1'")));
    const QList<OutboxEntry> written = entries();
    ASSERT_EQ(written.size(), 3);
    align();

    const SyncPayloadResult result = prepare();

    ASSERT_EQ(result.envelope["mutations"].size(), 1u);
    // Comparing the dump also proves that a deletion carries neither fields nor payload. Its clock
    // is the tick of the DELETE at kNowMs + 3000, and the two updates before it leave no trace but
    // their ids in outboxIds.
    EXPECT_EQ(result.envelope["mutations"][0].dump(),
              Json({{"id", written[2].id.toStdString()},
                    {"table_name", "students"},
                    {"record_id", "s1"},
                    {"operation_type", "DELETE"},
                    {"clock", hlc(written[2].tick).toStdString()},
                    {"base", {{"encrypted_first_name", "2026-03-01T07:00:00.000000Z_0000_d2"}}}})
                  .dump());
    EXPECT_EQ(result.outboxIds, (QList<QString>{written[0].id, written[1].id, written[2].id}));
}

// The wall times run from o1 to o4, so the expected order o3, o4, o2, o1 cannot come from capture
// order. The grade's deletion leads, class c2 precedes its student s1 although it was captured
// later, and the deletion of class c1 closes the list.
TEST_F(SyncPayloadFactoryTest, LeafDeletionsGoFirstThenWritesParentsFirstThenParentDeletions)
{
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c2")), kNowMs);
    write(QStringLiteral("students"), studentRow(QStringLiteral("s1"), QStringLiteral("c2")), kNowMs);
    clearOutbox();
    addOutbox(QStringLiteral("o1"), QStringLiteral("school_classes"), QStringLiteral("c1"), QStringLiteral("DELETE"),
              1);
    addOutbox(QStringLiteral("o2"), QStringLiteral("students"), QStringLiteral("s1"), QStringLiteral("UPDATE"), 2);
    addOutbox(QStringLiteral("o3"), QStringLiteral("grades"), QStringLiteral("g1"), QStringLiteral("DELETE"), 3);
    addOutbox(QStringLiteral("o4"), QStringLiteral("school_classes"), QStringLiteral("c2"), QStringLiteral("UPDATE"),
              4);
    align();

    const Json mutations = prepare().envelope["mutations"];

    EXPECT_EQ(idsOf(mutations), (QStringList{"o3", "o4", "o2", "o1"}));
    EXPECT_EQ(mutations[0]["operation_type"], "DELETE");
    EXPECT_EQ(mutations[3]["operation_type"], "DELETE");
}

TEST_F(SyncPayloadFactoryTest, AFullReadOfTheOutboxLeavesMorePendingEvenWhenAllFitted)
{
    for (const int count : {499, 500}) {
        // Without this the 499 rows of the first pass would still be in the log during the second.
        clearOutbox();
        // Generates one deletion per record, o001 for g001 and so on, so nothing is folded
        // together and the number of mutations equals the number of rows. The zero padding keeps
        // text order equal to number order.
        test::waitFor(db()->insert(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, "
                           "capture_wall_us, capture_counter, status, retry_count) SELECT printf('o%03d', i), "
                           "'grades', printf('g%03d', i), 'DELETE', '*', 1000 + i, 0, 'pending', 0 FROM n"),
            count));
        align();
        const SyncPayloadResult result = prepare();
        EXPECT_EQ(result.envelope["mutations"].size(), size_t(count));
        // 500 rows fill one read completely, and the factory cannot tell from that whether more
        // are waiting, so it says yes. With 499 the read came back short and the log is known to
        // be exhausted.
        EXPECT_EQ(result.morePending, count == 500) << count;
    }
}

TEST_F(SyncPayloadFactoryTest, NothingIsPushedBeforeTheClockLearnedTheServerTime)
{
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1")), kNowMs);

    const SyncPayloadResult early = prepare();
    EXPECT_EQ(early.envelope["mutations"], Json::array());
    // The waiting write is announced although nothing is sent, so a caller does not take the empty
    // list for an empty outbox. The row stays in the log and goes out once align() has run.
    EXPECT_TRUE(early.morePending);
    EXPECT_TRUE(early.outboxIds.isEmpty());

    align();
    EXPECT_EQ(prepare().envelope["mutations"].size(), 1u);
    EXPECT_EQ(prepare(kBudget, true).envelope["mutations"], Json::array()) << "pull-only";
}

// Due for build-2 are s6, whose parent c2 is present, s7, which lacks no parent, and g2, which
// another build booked. Not asked for are g1, as this same build could not represent it, s5, whose
// parent c9 is absent, and s8, which the caller has already asked for.
TEST_F(SyncPayloadFactoryTest, RecordsOwedByIdAreAskedForWhenDueAndTheBodyListsWhatItCarried)
{
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c2")), kNowMs);
    clearOutbox();
    const auto student = [](const char* id) { return RecordRef{QString::fromLatin1(id), QStringLiteral("students")}; };
    const auto grade = [](const char* id) { return RecordRef{QString::fromLatin1(id), QStringLiteral("grades")}; };
    const RecordRef c2{QStringLiteral("c2"), QStringLiteral("school_classes")};
    const RecordRef c9{QStringLiteral("c9"), QStringLiteral("school_classes")};
    const QList<ImportDebt> ours{
        ImportDebt{grade("g1"), NotRepresentable{}}, ImportDebt{student("s5"), ParentsMissing{{c9}}},
        ImportDebt{student("s6"), ParentsMissing{{c2}}}, ImportDebt{student("s7"), ParentsMissing{}},
        ImportDebt{student("s8"), ParentsMissing{}}};
    const QList<ImportDebt> older{ImportDebt{grade("g2"), NotRepresentable{}}};
    const DeviceCounts counts{{{DeviceCounterEvent::settledImported, QStringLiteral("grades")}, 2}};
    const QString build2 = QStringLiteral("build-2");
    const QString build1 = QStringLiteral("build-1");
    inImport([&](SyncImportScope& scope) -> QCoro::Task<void> {
        co_await debts->record(scope, ours, build2);
        co_await debts->record(scope, older, build1);
        co_await debts->count(scope, counts);
        co_await conflictAck->acknowledge(scope, 9);
    });
    // Leaves a real write in the outbox, so the empty mutation list below is due to the clock and
    // not to a lack of work.
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c2"), 4), kNowMs + 1000);

    // Before the clock is aligned: no mutation, but the debts, counters and acknowledgement go.
    const SyncPayloadResult result = prepare(kBudget, false, {student("s8")});

    EXPECT_EQ(result.envelope["mutations"], Json::array());
    EXPECT_EQ(result.envelope["conflict_ack"], 9);
    EXPECT_EQ(result.envelope["refetch"].dump(), R"({"students":["s6","s7"],"grades":["g2"]})");
    EXPECT_EQ(result.envelope["debt_counts"].dump(),
              R"([{"event":"import_debt_imported","table":"grades","amount":2}])");
    EXPECT_EQ(result.refetch, (QList<RecordRef>{student("s6"), student("s7"), grade("g2")}));
    EXPECT_EQ(result.debtCounts, (DeviceCounts{{{DeviceCounterEvent::settledImported, QStringLiteral("grades")}, 2}}));
    QStringList keys;
    for (const auto& item : result.envelope.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    // The first seven keys are those of the bare body, so mid(7) leaves the optional ones, which
    // are appended in this order.
    EXPECT_EQ(keys.mid(7), (QStringList{"conflict_ack", "refetch", "debt_counts"}));

    // The argument lists records to ignore. With the three students ignored g2 is still due; once
    // g2 is ignored as well, nothing is.
    EXPECT_TRUE(test::waitFor(factory->hasDueDebts({student("s6"), student("s7"), student("s8")})));
    EXPECT_FALSE(test::waitFor(factory->hasDueDebts({student("s6"), student("s7"), student("s8"), grade("g2")})));
    // The build that booked g2 asks for it never again; g1's build sees it due.
    EXPECT_EQ(test::waitFor(
                  makeFactory(QStringLiteral("build-1"))->preparePayload({}, kBudget, std::nullopt, true, std::nullopt))
                  .envelope["refetch"]["grades"]
                  .dump(),
              R"(["g1"])");
}

TEST_F(SyncPayloadFactoryTest, AMutationTooLargeOnItsOwnOrWithAnUnreadableRowIsStruckLocally)
{
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1")), kNowMs);
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c2")), kNowMs);
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c3")), kNowMs);
    // A value the row's conversion refuses: the row cannot be read for pushing.
    setSqliteNowMs(kNowMs + 1000);
    test::waitFor(db()->update(QStringLiteral("UPDATE school_classes SET color_index = 'x' WHERE id = 'c3'")));
    // c1 grows past the budget on its own; c2 fits.
    write(QStringLiteral("school_classes"), classRow(QStringLiteral("c1"), 3, std::string(3000, 'a').c_str()),
          kNowMs + 2000);
    align();

    // With a budget of 2000 the 3000 characters of c1's name alone are too much, so c1 could not
    // fit into any later body either. Neither c1 nor c3 keeps c2 from being sent.
    const SyncPayloadResult result = prepare(2000);

    EXPECT_EQ(result.envelope["mutations"].size(), 1u);
    EXPECT_EQ(result.envelope["mutations"][0]["record_id"], "c2");
    EXPECT_EQ(texts(QStringLiteral("SELECT record_id || ' ' || status || ' ' || retry_count || ' ' || last_error "
                                   "FROM sync_mutations_log WHERE status != 'pending' ORDER BY record_id")),
              (QStringList{"c1 failed 1 payload_too_large", "c3 failed 1 row_unreadable"}));
    // Both records were written twice, yet one log row each is left, and it is the failed one. No
    // pending row remains that would bring the same record up again.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log WHERE record_id IN ('c1', 'c3')")), 2);
    EXPECT_TRUE(reports->names.contains(QStringLiteral("SyncCondition.mutationExceedsBudget")))
        << reports->names.join(u',').toStdString();
}

// Checks the form, lower case only, and that two draws differ. With 128 random bits in an id, two
// equal draws by chance are practically ruled out.
TEST_F(SyncPayloadFactoryTest, ReplayIdsAreThirtyTwoHexDigitsFromTheSecureSource)
{
    static const QRegularExpression kHex(QStringLiteral("^[0-9a-f]{32}$"));
    const QString first = SyncPayloadFactory::randomId();
    EXPECT_TRUE(kHex.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, SyncPayloadFactory::randomId());
}

}  // namespace
