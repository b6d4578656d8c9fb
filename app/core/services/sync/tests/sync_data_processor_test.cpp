/*
 * Runs whole server pages through the sync import and reads back what the database then holds:
 * rows, field clocks, debts, notices, counts and the conflict acknowledgement. The row builders
 * make plain JSON, the fixture's wire() encrypts it as the server would send it, process() feeds
 * it to the processor and waits, and the checks query the same database. Local edits go through
 * plain SQL or an upsert before a page, so that they are open work when it arrives. The rebuild
 * tests add a full pull on top, and two test doubles count imports or pause one halfway.
 */
#include "app/core/services/sync/build_db_sync_data_processor.h"
#include "app/core/services/sync/database/db_sync_clocks.h"
#include "app/core/services/sync/database/db_sync_conflict_ack.h"
#include "app/core/services/sync/database/db_sync_debts.h"
#include "app/core/services/sync/database/db_sync_notices.h"
#include "app/core/services/sync/database/db_sync_outbox.h"
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/database/db_sync_watermarks.h"
#include "app/core/services/sync/database/db_sync_write_scope.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/observability/tests/recording_reporter.h"
#include "packages/sync/compute_offload.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/sync_field_crypto.h"
#include "packages/sync/outbox/sync_conflict.h"
#include "packages/sync/pull/sync_import_defect.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_until.h"

#include <QFuture>
#include <QPromise>
#include <QCoroFuture>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

// Handed to each processor and each debt booked by hand. Stored debts are expected to carry it, so
// a test can compare a complete BookedDebt.
const QString kBuild = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const Instant kPageTime = Instant::utc(2026, 3, 1);

// A larger second gives a later clock, so tests order edits by small numbers: hlc(1) is the state
// after pullClassTree() and hlc(10) is newer. The base, 2026-02-01, lies a month before kPageTime,
// and the logical counter stays 0.
QString hlc(int second, const char* node = "dev-b")
{
    return formatHlc(Instant::utc(2026, 2, 1).plus(std::chrono::seconds(second)), 0, QString::fromLatin1(node));
}

// The row names its columns in full, because a pulled row replaces just the columns it carries.
// The "enc:" texts are stored as they stand, which lets tests compare them literally.
Json classRow(const char* id)
{
    auto row = Json::parse(
        R"({"id":"c1","encrypted_name":"enc:7a","encrypted_subject":null,"school_year":"24/25","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = id;
    return row;
}

Json studentRow(const char* id, const char* classId = "c1")
{
    auto row = Json::parse(
        R"({"id":"s1","class_id":"c1","encrypted_first_name":"enc:f1","encrypted_last_name":"enc:l1","seat":"enc:s1","updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = id;
    row["class_id"] = classId;
    return row;
}

// The day is padded to two digits to keep an ISO date: 7 becomes 2024-03-07.
Json gradeRow(const char* id, const char* student, int day)
{
    auto row = Json::parse(
        R"({"id":"g1","student_id":"s1","assessment_id":null,"date":"2024-03-01","encrypted_value":"enc:v1","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = id;
    row["student_id"] = student;
    row["date"] = QStringLiteral("2024-03-%1").arg(day, 2, 10, QLatin1Char('0')).toStdString();
    return row;
}

// Takes the id first and the table second; both are plain strings, so the compiler won't notice a
// swap.
RecordRef ref(const char* id, const char* table)
{
    return {QString::fromLatin1(id), QString::fromLatin1(table)};
}

std::pair<DeviceCounterEvent, QString> on(DeviceCounterEvent event, const char* table)
{
    return {event, QString::fromLatin1(table)};
}

// The value under the key, or none: a missing key fails the comparison instead of the test program.
template<typename Map>
std::optional<typename Map::mapped_type> found(const Map& map, const typename Map::key_type& key)
{
    // The value is copied out into the optional, so a caller may pass a temporary map, as the last
    // test does with clocksOf().
    const auto entry = map.find(key);
    if (entry == map.end()) {
        return std::nullopt;
    }
    return entry->second;
}

// Turns the recorded errors into "table/kind" texts, in the order reported. An error of another
// type shows up as "other", so an unexpected report makes a comparison fail instead of vanishing.
QStringList reportedDefects(const test::RecordingReporter& reporter)
{
    QStringList defects;
    for (const auto& report : reporter.reports) {
        // The report holds an exception pointer, whose type can be recovered only by throwing it
        // again.
        try {
            std::rethrow_exception(report.error);
        } catch (const SyncImportDefect& defect) {
            defects.append(defect.table() + u'/' + defect.kind());
        } catch (...) {
            defects.append(QStringLiteral("other"));
        }
    }
    return defects;
}

// The processor of a session over a real database, with the pages another device's rows would
// make: tier-2 fields encrypted under the account's key.
class SyncDataProcessorTest : public test::SyncAdapterTest
{
protected:
    // The base class is set up first because db() is used from here on. The clocks, debts and
    // notices objects share the processor's database, so they read what the processor has written,
    // and owe() can plant debts the processor will find.
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        processor = buildDbSyncDataProcessor(db(), encryption, kBuild);
        clocks = std::make_shared<DbSyncClocks>(db());
        debts = std::make_shared<DbSyncDebts>(db());
        notices = std::make_shared<DbSyncNotices>(db());
    }

    // A row as the server sends it.
    Json wire(const char* table, Json row, const std::map<QString, QString>& fieldClocks = {})
    {
        // The id is read before the row is moved into the call below. Reading it among the
        // arguments would depend on their order of evaluation, which is not fixed.
        const QString id = QString::fromStdString(row["id"].get<std::string>());
        Json sent = SyncFieldCrypto::encryptOutbound(QString::fromLatin1(table), std::move(row), *encryption, id);
        // Without clocks the row has no field_clocks member at all, which is a different input
        // from an empty object.
        if (!fieldClocks.empty()) {
            Json clocksJson = Json::object();
            for (const auto& [column, clock] : fieldClocks) {
                clocksJson[column.toStdString()] = clock.toStdString();
            }
            sent["field_clocks"] = clocksJson;
        }
        return sent;
    }

    // Blocks until the import has ended and lets its exception through, which the EXPECT_THROW
    // checks rely on.
    ImportReport process(const Json& page, Instant time = kPageTime)
    {
        return test::waitFor(processor->processResponse(page, time));
    }
    // A change made on this device: captured into the outbox.
    void localWrite(const char* table, const Json& row) { test::waitFor(db()->run(upsertOf(table, row))); }
    // An UPDATE sent this way counts as an edit of the user: the record turns up in
    // sync_mutations_log and is open work until it is pushed or discarded.
    void localSql(const QString& sql) { test::waitFor(db()->update(sql)); }

    qint64 rows(const char* table) { return integer(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)); }
    QList<BookedDebt> storedDebts() { return test::waitFor(debts->all(nullptr)); }
    // Gives an empty map both for a record with no entry and for an entry with no clocks. A test
    // that must tell the two apart counts the rows of sync_field_clocks itself.
    FieldClockMap clocksOf(const char* table, const char* id)
    {
        const ClocksById found =
            test::waitFor(clocks->clocksFor(nullptr, QString::fromLatin1(table), {QString::fromLatin1(id)}));
        const auto entry = found.find(QString::fromLatin1(id));
        return entry == found.end() ? FieldClockMap() : entry->second;
    }
    SyncNoticeBatch pendingNotices() { return test::waitFor(notices->pending()); }
    // Debts left by earlier pages, each of kind check.
    void owe(const QList<RecordRef>& records)
    {
        // The cause "check" is one that the pages in these tests don't produce themselves, so a
        // debt that has been booked anew can be told from the planted one by its cause.
        QList<ImportDebt> owed;
        for (const RecordRef& record : records) {
            owed.append({record, NotRepresentable{Unrepresentable::check}});
        }
        std::shared_ptr<DbSyncDebts> stored = debts;
        // Recording a debt needs an import scope, so the debts are written in an import of their
        // own that ends before the page under test starts.
        inImport([&](SyncImportScope& scope) -> QCoro::Task<void> { co_await stored->record(scope, owed, kBuild); });
    }
    // A class c1 with students s1, s2 and their grades, as pulled.
    void pullClassTree()
    {
        // One page brings parents and children together, g1 under s1 and g2 under s2. The clocks
        // all stand at hlc(1), so clocks from hlc(2) on are newer. s1 also has a clock on its
        // first name, which the merge tests look for afterwards.
        process(Json{{"school_classes", {wire("school_classes", classRow("c1"), {{"encrypted_name", hlc(1)}})}},
                     {"students",
                      {wire("students", studentRow("s1"), {{"seat", hlc(1)}, {"encrypted_first_name", hlc(1)}}),
                       wire("students", studentRow("s2"), {{"seat", hlc(1)}})}},
                     {"grades",
                      {wire("grades", gradeRow("g1", "s1", 1), {{"encrypted_value", hlc(1)}}),
                       wire("grades", gradeRow("g2", "s2", 2), {{"encrypted_value", hlc(1)}})}}});
    }

    // wire() encrypts and the processor decrypts with this one object. It is built as a member
    // initializer, so it exists before SetUp() passes it on.
    std::shared_ptr<const DataEncryptionService> encryption =
        std::make_shared<DataEncryptionService>(QByteArray(32, '\x42'));
    std::shared_ptr<SyncDataProcessor> processor;
    std::shared_ptr<DbSyncClocks> clocks;
    std::shared_ptr<DbSyncDebts> debts;
    std::shared_ptr<DbSyncNotices> notices;
};

// An import is one unit: a page without content leaves no trace, and a page that fails leaves none
// either, not even of the valid rows that precede the bad section.
TEST_F(SyncDataProcessorTest, APageIsWrittenWholeOrNotAtAll)
{
    test::LogCapture capture;
    // Nothing to apply: nothing counted, nothing written.
    EXPECT_EQ(process(Json::object()), ImportReport());
    // A watermark and an empty conflict list are no content. The bookkeeping tables stay empty and
    // the acknowledged sequence number stays 0.
    EXPECT_EQ(process(Json{{"watermark", "e1:1"}, {"conflicts", Json::array()}}), ImportReport());
    for (const char* table : {"sync_debt_counts", "sync_pending_notices", "sync_field_clocks", "sync_import_debts"}) {
        EXPECT_EQ(rows(table), 0) << table;
    }
    EXPECT_EQ(test::waitFor(DbSyncConflictAck(db()).acknowledged()), 0);

    // A section of the wrong type fails the page: the rows before it are not kept either.
    const QList<std::pair<const char*, Json>> wrong{
        {"conflicts", "x"},
        {"deleted_students", Json::object()},
        {"students", Json::object()},
        {"refetched", Json{{"grades", {1}}}},
    };
    // Each round pairs a valid class row with one bad section: a string or an object where a list
    // belongs, or a number where an id belongs. The class count of 0 shows that the row was rolled
    // back or never written.
    for (const auto& [key, value] : wrong) {
        Json page{{"school_classes", {wire("school_classes", classRow("c1"))}}};
        page[key] = value;
        EXPECT_THROW(process(page), FormatException) << key;
        EXPECT_EQ(rows("school_classes"), 0) << key;
        // The syncing flag must be back at 0 after a failed import; otherwise the failure would
        // outlast the page that caused it.
        EXPECT_EQ(integer(QStringLiteral("SELECT is_syncing FROM sync_context")), 0);
    }
    // Reading the newest clock is a separate call on the raw page, and it rejects a section of the
    // wrong type just as the import does.
    EXPECT_THROW(processor->highestClockIn(Json{{"deleted_grades", "x"}}), FormatException);

    // The same defect on two pages is reported once per processor.
    const Json withoutId{{"school_classes", {Json{{"encrypted_name", "enc:x"}}, Json{{"id", ""}}}}};
    // A missing id and an empty id are the same defect, hence the 2 in the log line for a single
    // page. The page runs twice, yet the reporter receives one report.
    process(withoutId);
    process(withoutId);
    EXPECT_EQ(reportedDefects(*capture.reporter), QStringList{"school_classes/missing_id"});
    EXPECT_TRUE(
        test::LogCapture::lines().contains(QStringLiteral("E [sync] Sync-Import: 2 Zeile(n) ohne ID übersprungen")))
        << test::LogCapture::lines().join(u'\n').toStdString();
}

// The newest clock is sought across rows and tombstones of several tables. Entries that cannot
// supply a clock are passed over here instead of failing the page, and a page with no clock gives
// no value.
TEST_F(SyncDataProcessorTest, TheNewestClockOfAPageCountsFieldClocksAndTombstones)
{
    // In the last case the clocks are 3 and 9 from rows and 7 from a tombstone, so 9 wins. The
    // numeric clock 5, the bare string "x" and the tombstone g3 without hlc add nothing.
    const QList<std::pair<Json, std::optional<QString>>> cases{
        {Json::object(), std::nullopt},
        {Json{{"deleted_students", {Json{{"id", "s1"}, {"hlc", hlc(5).toStdString()}}}}}, hlc(5)},
        {Json{{"students",
               {Json{{"id", "s1"}, {"field_clocks", {{"seat", hlc(3).toStdString()}}}},
                Json{{"id", "s2"}, {"field_clocks", {{"seat", 5}}}}, "x"}},
              {"grades", {Json{{"id", "g1"}, {"field_clocks", {{"date", hlc(9).toStdString()}}}}}},
              {"deleted_grades", {Json{{"id", "g2"}, {"hlc", hlc(7).toStdString()}}, Json{{"id", "g3"}}}}},
         hlc(9)},
    };
    for (const auto& [page, newest] : cases) {
        EXPECT_EQ(processor->highestClockIn(page), newest) << page.dump();
    }
}

// One page mixes rows that meet open local work with grades that cannot be stored, each for a
// different reason. A row that fails must not stop its neighbours: it becomes a debt with a cause,
// and the rest of the page is still written.
TEST_F(SyncDataProcessorTest, RowsAreMergedOverOpenLocalEditsAndUnstorableRowsBecomeDebts)
{
    pullClassTree();
    // s1's first name is edited here and not pushed yet; s2 is a pending local insert.
    localSql(QStringLiteral("UPDATE students SET encrypted_first_name = 'enc:local' WHERE id = 's1'"));
    // s3 exists on this device alone when the page brings a row with the same id and another seat.
    localWrite("students", studentRow("s3"));

    Json s1 = studentRow("s1");
    s1["encrypted_first_name"] = "enc:server";
    s1["encrypted_last_name"] = "enc:server-last";
    Json s3 = studentRow("s3");
    s3["seat"] = "enc:server-seat";
    // A clock that is a number instead of a string makes g3 malformed, although its data could be
    // read.
    Json badClocks = wire("grades", gradeRow("g3", "s1", 3));
    badClocks["field_clocks"] = Json{{"encrypted_name", 5}};
    // The date is replaced after wire() has encrypted the row, so the processor meets a text that
    // the key does not open. Setting it earlier would only get it encrypted like a normal value.
    Json undecryptable = wire("grades", gradeRow("g4", "s1", 4));
    undecryptable["date"] = "AQ==:AAAAAAAAAAAAAAAA:AAAAAAAAAAAAAAAAAAAAAA==";
    // Here the null is set before encryption, so g5 arrives readable and fails later, when it is
    // converted for the table.
    Json notNull = gradeRow("g5", "s1", 5);
    notNull["grading_system_id"] = nullptr;
    const Json page{
        {"students",
         {wire("students", s1, {{"encrypted_first_name", hlc(10)}, {"encrypted_last_name", hlc(10)}}),
          wire("students", s3, {{"seat", hlc(10)}})}},
        {"grades",
         {badClocks, undecryptable, wire("grades", notNull), wire("grades", gradeRow("g6", "s9", 6)),
          wire("grades", gradeRow("g7", "s1", 7))}},
    };
    // Of the five grades g3, g4 and g5 cannot be represented, g6 lacks its student s9, and g7 is
    // stored. That makes three debts of one kind and one of the other.
    const ImportReport report = process(page);

    // The open first name keeps its value and clock; the rest is the server's.
    const QStringList s1Now = texts(
        QStringLiteral("SELECT encrypted_first_name || '|' || encrypted_last_name FROM students WHERE id = 's1'"));
    EXPECT_EQ(s1Now, QStringList{"enc:local|enc:server-last"});
    const FieldClockMap s1Clocks = clocksOf("students", "s1");
    // Merging works per field: the last name moves to hlc(10), while the open first name ignores
    // the page's hlc(10) and stays at hlc(1). Value and clock have to stay together, or the stored
    // clock would describe a value that is not there.
    EXPECT_EQ(found(s1Clocks, QStringLiteral("encrypted_last_name")), hlc(10));
    EXPECT_EQ(found(s1Clocks, QStringLiteral("encrypted_first_name")), hlc(1));
    // The pending local insert is neither overwritten nor given clocks.
    EXPECT_EQ(texts(QStringLiteral("SELECT seat FROM students WHERE id = 's3'")), QStringList{"enc:s1"});
    EXPECT_TRUE(clocksOf("students", "s3").empty());

    // g7 stored; the others owed with their cause.
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM grades ORDER BY id")), (QStringList{"g1", "g2", "g7"}));
    EXPECT_TRUE(clocksOf("grades", "g5").empty());
    // Keyed by record, so each cause can be looked up without relying on the order of the stored
    // debts. The size check further down rules out additional debts.
    std::map<RecordRef, DebtCause> owed;
    for (const BookedDebt& booked : storedDebts()) {
        EXPECT_EQ(booked.build, kBuild);
        owed[booked.debt.record] = booked.debt.cause;
    }
    EXPECT_EQ(found(owed, ref("g3", "grades")), DebtCause(NotRepresentable{Unrepresentable::malformed}));
    EXPECT_EQ(found(owed, ref("g4", "grades")), DebtCause(NotRepresentable{Unrepresentable::unreadable}));
    EXPECT_EQ(found(owed, ref("g6", "grades")), DebtCause(ParentsMissing{{ref("s9", "students")}}));
    // Both assertions end the test before the optional is dereferenced or the variant is read as
    // the wrong alternative.
    ASSERT_TRUE(found(owed, ref("g5", "grades")).has_value());
    ASSERT_TRUE(std::holds_alternative<NotRepresentable>(*found(owed, ref("g5", "grades"))));
    // A null in a NOT NULL column already fails the row's conversion.
    EXPECT_EQ(std::get<NotRepresentable>(*found(owed, ref("g5", "grades"))).kind, Unrepresentable::conversion);
    EXPECT_EQ(owed.size(), 4u);
    EXPECT_EQ(found(report.counts, on(DeviceCounterEvent::aroseNotRepresentable, "grades")), 3);
    EXPECT_EQ(found(report.counts, on(DeviceCounterEvent::aroseParentsMissing, "grades")), 1);
    // The stored counters agree with the report: 3 not representable plus 1 with missing parents.
    EXPECT_EQ(integer(QStringLiteral("SELECT SUM(amount) FROM sync_debt_counts")), 4);

    // The server sends g5 and g6 fixed (asked for by id): their debts settle as imported.
    const ImportReport healed =
        process(Json{{"students", {wire("students", studentRow("s9"))}},
                     {"grades", {wire("grades", gradeRow("g5", "s1", 5)), wire("grades", gradeRow("g6", "s9", 6))}}});
    // s9 arrives in the same page as its grade g6, so the parent is there by the time the grade is
    // judged. Of the four debts g5 and g6 settle, and g3 and g4 remain.
    EXPECT_EQ(found(healed.counts, on(DeviceCounterEvent::settledImported, "grades")), 2);
    EXPECT_EQ(storedDebts().size(), 2);
}

// Columns and clocks follow different rules. A column missing from the row keeps its stored value,
// but the record's clocks are replaced as a set, so a clock the row does not bring is lost even if
// its column was kept.
TEST_F(SyncDataProcessorTest, APulledRowTakesTheStoredRowsPlaceOnlyInTheColumnsAndClocksItCarries)
{
    pullClassTree();
    const auto studentNow = [&](const char* id) {
        // In SQL a null joined to a text gives null, so an empty seat would blank the whole line;
        // COALESCE turns it into a dash.
        return texts(QStringLiteral("SELECT encrypted_first_name || '|' || encrypted_last_name || '|' || "
                                    "COALESCE(seat, '-') FROM students WHERE id = '%1'")
                         .arg(QString::fromLatin1(id)));
    };
    // Besides naming the type, the call's parentheses keep the commas of the braces from being
    // taken as separators of the macro's arguments.
    const auto only = [](std::initializer_list<std::pair<const QString, QString>> clocks) {
        return FieldClockMap(clocks);
    };

    // Every column named: the row and its clocks replace what was stored, clocks of other fields too.
    Json s1 = studentRow("s1");
    s1["encrypted_first_name"] = "enc:f2";
    s1["seat"] = "enc:seat2";
    process(Json{{"students", {wire("students", s1, {{"seat", hlc(5)}})}}});
    EXPECT_EQ(studentNow("s1"), QStringList{"enc:f2|enc:l1|enc:seat2"});
    // The first name had a clock of hlc(1) from the first pull. The new row changes the first name
    // but sends a clock for the seat alone, so the old one is gone.
    EXPECT_EQ(clocksOf("students", "s1"), only({{QStringLiteral("seat"), hlc(5)}}));

    // A column left out keeps its stored value.
    Json partial = studentRow("s1");
    partial.erase("seat");
    partial["encrypted_last_name"] = "enc:l3";
    process(Json{{"students", {wire("students", partial, {{"encrypted_last_name", hlc(6)}})}}});
    // The first name returns to enc:f1 because the row carries it, the last name changes, and the
    // seat keeps enc:seat2 because the row does not name it. The seat's clock hlc(5) is dropped
    // all the same.
    EXPECT_EQ(studentNow("s1"), QStringList{"enc:f1|enc:l3|enc:seat2"});
    EXPECT_EQ(clocksOf("students", "s1"), only({{QStringLiteral("encrypted_last_name"), hlc(6)}}));

    // Over a stored row a clock of a meta column is not kept; a row without clocks leaves none.
    Json s2 = studentRow("s2");
    s2["seat"] = "enc:seat7";
    process(Json{{"students", {wire("students", s2, {{"seat", hlc(7)}, {"updated_at", hlc(7)}})}}});
    EXPECT_EQ(studentNow("s2"), QStringList{"enc:f1|enc:l1|enc:seat7"});
    EXPECT_EQ(clocksOf("students", "s2"), only({{QStringLiteral("seat"), hlc(7)}}));
    process(Json{{"students", {wire("students", studentRow("s2"))}}});
    EXPECT_EQ(studentNow("s2"), QStringList{"enc:f1|enc:l1|enc:s1"});
    EXPECT_TRUE(clocksOf("students", "s2").empty());
    // The entry for s2 stays in the table with no clocks in it; clocksOf() alone could not show
    // that it still exists.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_field_clocks WHERE record_id = 's2'")), 1);

    // A new row keeps every clock it came with.
    process(Json{{"students", {wire("students", studentRow("s4"), {{"seat", hlc(8)}, {"updated_at", hlc(8)}})}}});
    // The same pair of clocks lost updated_at on the stored row s2 above; on an insert both are
    // kept.
    EXPECT_EQ(clocksOf("students", "s4"),
              only({{QStringLiteral("seat"), hlc(8)}, {QStringLiteral("updated_at"), hlc(8)}}));
}

// Deleting a class removes the students and grades below it, even those with unpushed edits,
// because they cannot exist without their parent. A tombstone for a single student with open work
// is treated differently and does not delete it.
TEST_F(SyncDataProcessorTest, AClassTombstoneTakesItsWholeTreeAndDiscardsItsOpenWork)
{
    test::LogCapture capture;
    pullClassTree();
    process(Json{{"school_classes", {wire("school_classes", classRow("c2"))}},
                 {"students", {wire("students", studentRow("s5", "c2"))}}});
    // Three edits are open: g1 and s2 lie under c1 and will be discarded, s5 lies under c2 and
    // must survive.
    localSql(QStringLiteral("UPDATE grades SET encrypted_value = 'enc:v9' WHERE id = 'g1'"));
    localSql(QStringLiteral("UPDATE students SET seat = 'enc:s9' WHERE id = 's2'"));
    localSql(QStringLiteral("UPDATE students SET seat = 'enc:s8' WHERE id = 's5'"));
    // Debts of a hull member and of an unknown id settle as tombstone.
    owe({ref("s2", "students"), ref("x1", "students")});

    // c1 is deleted twice, so the later clock hlc(21) has to win. s6 comes without a clock and is
    // skipped as malformed without failing the page.
    const Json page{
        {"deleted_school_classes",
         {Json{{"id", "c1"}, {"hlc", hlc(20).toStdString()}}, Json{{"id", "c1"}, {"hlc", hlc(21).toStdString()}}}},
        // s5 has open work: its tombstone waits. x1 is unknown here.
        {"deleted_students",
         {Json{{"id", "s5"}, {"hlc", hlc(20).toStdString()}}, Json{{"id", "x1"}, {"hlc", hlc(20).toStdString()}},
          Json{{"id", "s6"}}}},
    };
    const ImportReport report = process(page);

    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM school_classes")), QStringList{"c2"});
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM students")), QStringList{"s5"});
    EXPECT_EQ(rows("grades"), 0);
    // The edits under c1 are gone, one notice each; s5's stays.
    EXPECT_EQ(texts(QStringLiteral("SELECT record_id FROM sync_mutations_log")), QStringList{"s5"});
    EXPECT_EQ(pendingNotices(),
              (SyncNoticeBatch{{SyncNoticeKind::discarded, {ref("g1", "grades"), ref("s2", "students")}}}));
    // g1 and s2 each lose an edit, which gives one discard per table. The two settled debts are
    // s2, removed with the class, and x1, which has a tombstone of its own.
    EXPECT_EQ(report.counts, (DeviceCounts{{on(DeviceCounterEvent::discardedOpenWork, "grades"), 1},
                                           {on(DeviceCounterEvent::discardedOpenWork, "students"), 1},
                                           {on(DeviceCounterEvent::settledTombstone, "students"), 2}}));
    EXPECT_TRUE(test::LogCapture::lines().contains(QStringLiteral(
        "W [sync] 2 offene Änderung(en) verworfen: Ihr Elternteil wurde auf einem anderen Gerät gelöscht.")));
    EXPECT_EQ(reportedDefects(*capture.reporter), QStringList{"students/tombstone_malformed"});

    // Clocks of the hull are gone; the deleted records carry a seen mark of the later clock.
    EXPECT_TRUE(clocksOf("students", "s1").empty());
    EXPECT_TRUE(clocksOf("grades", "g2").empty());
    // The key "*" stands for the record as a whole instead of a column. It remembers the deletion
    // even for x1, which was never stored here.
    EXPECT_EQ(clocksOf("school_classes", "c1"), (FieldClockMap{{QStringLiteral("*"), hlc(21)}}));
    EXPECT_EQ(clocksOf("students", "x1"), (FieldClockMap{{QStringLiteral("*"), hlc(20)}}));
    // No mark is left for s5, since its tombstone was not carried out.
    EXPECT_TRUE(clocksOf("students", "s5").empty());
    EXPECT_TRUE(storedDebts().isEmpty());
}

// A local move can put a record into a class that is deleted elsewhere while the server still
// holds the record in its old class. The local copy goes with the class, and a debt makes sure
// that the server's copy is fetched again.
TEST_F(SyncDataProcessorTest, ARecordMovedHereUnderADeletedClassIsAskedForAgain)
{
    pullClassTree();
    process(Json{{"school_classes", {wire("school_classes", classRow("c2"))}},
                 {"students", {wire("students", studentRow("s5", "c2")), wire("students", studentRow("s6", "c1"))}}});
    // s2 (with g2) and s6 are moved into c2 here and not pushed; s5 stays in c2 with an open seat.
    localSql(QStringLiteral("UPDATE students SET class_id = 'c2' WHERE id IN ('s2', 's6')"));
    localSql(QStringLiteral("UPDATE students SET seat = 'enc:s8' WHERE id = 's5'"));

    // Another device deleted c2 with s5; it had deleted s6 as well. The server keeps s2 in c1.
    const ImportReport report = process(Json{
        {"deleted_school_classes", {Json{{"id", "c2"}, {"hlc", hlc(20).toStdString()}}}},
        {"deleted_students", {Json{{"id", "s6"}, {"hlc", hlc(20).toStdString()}}}},
    });
    // Everything under c2 by the local state is removed: s5, the moved s2 and s6, and g2, which
    // hangs on s2. What never left c1 stays, namely s1 and g1.
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM students ORDER BY id")), QStringList{"s1"});
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM grades")), QStringList{"g1"});
    // The three open edits, on s2, s5 and s6, are taken out of the outbox together with their
    // rows, so nothing is pushed for a record that is no longer here.
    EXPECT_EQ(rows("sync_mutations_log"), 0);
    EXPECT_EQ(pendingNotices(),
              (SyncNoticeBatch{
                  {SyncNoticeKind::discarded, {ref("s2", "students"), ref("s5", "students"), ref("s6", "students")}}}));
    // Only what the server may still hold is owed, without parents: the next request asks for it.
    EXPECT_EQ(storedDebts(), (QList<BookedDebt>{{{ref("g2", "grades"), ParentsMissing{}}, kBuild},
                                                {{ref("s2", "students"), ParentsMissing{}}, kBuild}}));
    // One student and one grade are counted. s5 is not owed because it belonged to c2 on the
    // server too, and s6 is not owed because the page deletes it by its own tombstone.
    EXPECT_EQ(found(report.counts, on(DeviceCounterEvent::aroseParentsMissing, "students")), 1);
    EXPECT_EQ(found(report.counts, on(DeviceCounterEvent::aroseParentsMissing, "grades")), 1);

    // The answer brings both back under c1 and settles their debts.
    const ImportReport answered = process(Json{
        {"students", {wire("students", studentRow("s2"), {{"seat", hlc(1)}})}},
        {"grades", {wire("grades", gradeRow("g2", "s2", 2), {{"encrypted_value", hlc(1)}})}},
        {"refetched", {{"students", {"s2"}}, {"grades", {"g2"}}}},
    });
    EXPECT_EQ(texts(QStringLiteral("SELECT class_id FROM students WHERE id = 's2'")), QStringList{"c1"});
    EXPECT_EQ(rows("grades"), 2);
    EXPECT_TRUE(storedDebts().isEmpty());
    // s2 is listed under refetched as well, but its row came along, so the debt counts as imported
    // and not as merely acknowledged.
    EXPECT_EQ(found(answered.counts, on(DeviceCounterEvent::settledImported, "students")), 1);
}

// The age is measured from the time of the page and not from the clock of the tombstone. Both
// tombstones carry hlc(1), which is more than a year before now, yet the one received 364 days ago
// stays and the one received 366 days ago goes.
TEST_F(SyncDataProcessorTest, SeenDeletionsExpireAfterAYear)
{
    const Instant now = Instant::utc(2027, 3, 1);
    process(Json{{"deleted_students", {Json{{"id", "old"}, {"hlc", hlc(1).toStdString()}}}}},
            now.minus(std::chrono::hours(24 * 366)));
    process(Json{{"deleted_students", {Json{{"id", "young"}, {"hlc", hlc(1).toStdString()}}}}},
            now.minus(std::chrono::hours(24 * 364)));
    test::waitFor(processor->forgetExpiredSeenDeletions(now));
    EXPECT_TRUE(clocksOf("students", "old").empty());
    EXPECT_FALSE(clocksOf("students", "young").empty());
}

// A refetched id settles its debt whatever the server answered, and the count tells how: with a
// row, with a tombstone, or with neither. The exception is a row that fails again, as its debt
// must stay open.
TEST_F(SyncDataProcessorTest, RefetchedRecordsSettleAsImportedTombstoneOrAcknowledged)
{
    owe({ref("c1", "school_classes"), ref("c2", "school_classes"), ref("c3", "school_classes"),
         ref("c4", "school_classes"), ref("c5", "school_classes")});
    // c5 comes with a row that cannot be decrypted: a debt of this page, which stays.
    Json broken = wire("school_classes", classRow("c5"));
    // Overwritten after encryption, so the value cannot be decrypted.
    broken["school_year"] = "nonsense";
    localWrite("school_classes", classRow("c2"));
    const Json page{
        {"school_classes", {wire("school_classes", classRow("c1")), broken}},
        // c2 has open work: its tombstone is not applied, the acknowledgement still settles it.
        {"deleted_school_classes", {Json{{"id", "c2"}, {"hlc", hlc(3).toStdString()}}}},
        {"refetched", {{"school_classes", {"c4", "c3", "c2", "c1", "c5"}}}},
    };
    const ImportReport report = process(page);
    // Of the five debts c1 settles by its row, c2 is the one with a tombstone, and c3 and c4 are
    // listed with nothing else. That is 1, 1 and 2; c5 is left over.
    EXPECT_EQ(report.counts, (DeviceCounts{{on(DeviceCounterEvent::settledImported, "school_classes"), 1},
                                           {on(DeviceCounterEvent::settledTombstone, "school_classes"), 1},
                                           {on(DeviceCounterEvent::settledAcknowledged, "school_classes"), 2}}));
    const QList<BookedDebt> left = storedDebts();
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(left.size(), 1);
    // The planted cause was "check"; the failed row replaces it with "unreadable" instead of
    // adding a second debt.
    EXPECT_EQ(left.first().debt,
              (ImportDebt{ref("c5", "school_classes"), NotRepresentable{Unrepresentable::unreadable}}));
    // c1 from the page and the local insert c2, which its tombstone left in place.
    EXPECT_EQ(rows("school_classes"), 2);
}

// Notices and the acknowledgement are worked out separately. Several conflicts on one record give
// one notice, while the acknowledged number is the highest seen, including that of an entry too
// malformed to give a notice.
TEST_F(SyncDataProcessorTest, TheConflictInboxGivesOneNoticePerRecordAndAcknowledgesTheHighestSeq)
{
    test::LogCapture capture;
    // The clocks "a" and "b" are not real clock texts, and the entry still counts as a conflict.
    const auto entry = [](int seq, const char* id) {
        return Json{{"seq", seq},        {"table_name", "grades"}, {"record_id", id}, {"unit", "encrypted_value"},
                    {"lost_clock", "a"}, {"winner_clock", "b"},    {"kind", "field"}};
    };
    // Without its kind this entry gives no notice for g3, but its number 12 is still the one
    // acknowledged.
    Json partial = entry(12, "g3");
    partial.erase("kind");
    const Json page{{"conflicts", {entry(4, "g1"), entry(9, "g1"), entry(7, "g2"), partial, "x"}}};
    EXPECT_EQ(process(page), ImportReport());
    EXPECT_EQ(test::waitFor(DbSyncConflictAck(db()).acknowledged()), 12);
    EXPECT_EQ(pendingNotices(),
              (SyncNoticeBatch{{SyncNoticeKind::replaced, {ref("g1", "grades"), ref("g2", "grades")}}}));
    EXPECT_EQ(reportedDefects(*capture.reporter), QStringList{"conflicts/conflict_malformed"});
    EXPECT_TRUE(test::LogCapture::lines().contains(
        QStringLiteral("E [sync] Sync-Import: 2 Eintrag/Einträge des Postfachs in falscher Form übersprungen")));

    // A lower inbox leaves the stored acknowledgement as it is.
    process(Json{{"conflicts", {entry(5, "g4")}}});
    // The acknowledgement never moves back: 5 is below the stored 12. The conflict on g4 still
    // gives its notice, which the last check finds.
    EXPECT_EQ(test::waitFor(DbSyncConflictAck(db()).acknowledged()), 12);

    // The device's own write sent again under a new identity: the same moment of the clock, another
    // node. Acknowledged, no notice; a later clock of another device is a conflict.
    const QString at = formatHlc(Instant::utc(2026, 3, 1), 3, QStringLiteral("alt"));
    // Both clocks have the same instant and counter 3 and differ in the node alone, so this entry
    // is no real loss.
    Json resent = entry(20, "g5");
    resent["lost_clock"] = formatHlc(Instant::utc(2026, 3, 1), 3, QStringLiteral("neu")).toStdString();
    resent["winner_clock"] = at.toStdString();
    // Here the counter goes from 3 to 4 at the same instant, which is enough to make the winner a
    // later write.
    Json later = entry(21, "g6");
    later["lost_clock"] = at.toStdString();
    later["winner_clock"] = formatHlc(Instant::utc(2026, 3, 1), 4, QStringLiteral("b")).toStdString();
    process(Json{{"conflicts", {resent, later}}});
    EXPECT_EQ(test::waitFor(DbSyncConflictAck(db()).acknowledged()), 21);
    // Notices add up over the three pages, and reading them does not use them up. g5 is missing
    // because its two clocks mark the same moment.
    EXPECT_EQ(
        pendingNotices(),
        (SyncNoticeBatch{{SyncNoticeKind::replaced,
                          {ref("g1", "grades"), ref("g2", "grades"), ref("g4", "grades"), ref("g6", "grades")}}}));
}

// The seven members are all required and type-checked, though just the table and the record id end
// up in the parsed conflict. The error names the member at fault, and a missing member gives the
// same message as one of the wrong type.
TEST(SyncConflict, EveryMemberIsCheckedInItsOrder)
{
    const Json full{{"seq", 1},          {"table_name", "grades"}, {"record_id", "g1"}, {"unit", "u"},
                    {"lost_clock", "a"}, {"winner_clock", "b"},    {"kind", "k"}};
    EXPECT_EQ(SyncConflict::fromWire(full), (SyncConflict{QStringLiteral("grades"), QStringLiteral("g1")}));
    // Turns the outcome into a text, so that an entry accepted by mistake shows as "none" in the
    // comparison.
    const auto errorOf = [](const Json& entry) {
        try {
            SyncConflict::fromWire(entry);
        } catch (const FormatException& error) {
            return error.message();
        }
        return QStringLiteral("none");
    };
    EXPECT_EQ(errorOf(Json::array()), QStringLiteral("conflict"));
    for (const char* member : {"seq", "table_name", "record_id", "unit", "lost_clock", "winner_clock", "kind"}) {
        Json broken = full;
        // The sequence number must be an integer, so 1.5 is used to break it; the others must be
        // strings, so a number is enough.
        broken[member] = member == std::string("seq") ? Json(1.5) : Json(3);
        EXPECT_EQ(errorOf(broken), QStringLiteral("conflict.") + QLatin1String(member));
        broken.erase(member);
        EXPECT_EQ(errorOf(broken), QStringLiteral("conflict.") + QLatin1String(member));
    }
    // The highest number is taken even from an entry that lacks most members and could not be
    // parsed as a conflict.
    EXPECT_EQ(SyncConflictInbox::of(Json{{"conflicts", {Json{{"seq", 10}, {"table_name", "grades"}}}}}).highestSeq, 10);
}

// A full pull over c1 (s1 with an unpushed seat, s2) and c2 without children; the server knows
// neither class and delivers only s2.
class SyncRebuildTest : public SyncDataProcessorTest
{
protected:
    // The state before the pull is built in this order: rows, then the open edit, then the list of
    // ids. startIds must be read last, as it tells the rebuild which records were already here
    // when the pull began.
    void SetUp() override
    {
        SyncDataProcessorTest::SetUp();
        process(
            Json{{"school_classes", {wire("school_classes", classRow("c1")), wire("school_classes", classRow("c2"))}},
                 {"students", {wire("students", studentRow("s1")), wire("students", studentRow("s2"))}},
                 {"holidays", Json::array()}});
        localSql(QStringLiteral("UPDATE students SET seat = 'enc:x' WHERE id = 's1'"));
        startIds = test::waitFor(DbSyncStore(db()).allIds(nullptr));
        marks = std::make_shared<DbSyncWatermarks>(
            db(), std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>()));
    }

    // Plays a full pull from start to end. The sight gathers over the pages what the server
    // listed, and completeRebuild() compares it with startIds to decide what to drop. The new mark
    // is "w9"; startMark is the mark expected to be stored still, with no value meaning that none
    // is.
    RebuildCompletion rebuild(RebuildCause cause, const QList<Json>& pages,
                              std::optional<QString> startMark = std::nullopt)
    {
        RebuildSight sight;
        for (const Json& page : pages) {
            // The page is noted before it is imported, and one sight is carried through the whole
            // pull, because a table may be spread over several pages.
            processor->see(page, sight);
            process(page);
        }
        return test::waitFor(
            processor->completeRebuild(startIds, cause, QStringLiteral("w9"), sight, startMark, marks));
    }
    // The empty class list is a statement: the server has no classes. Leaving the section out
    // would say nothing about them, and the classes would be kept.
    Json serverPage() const { return Json{{"school_classes", Json::array()}, {"students", {studentWire}}}; }

    std::map<QString, QSet<QString>> startIds;
    std::shared_ptr<DbSyncWatermarks> marks;
    // The initializer uses the key of the base class, which is constructed before the members of
    // this one.
    Json studentWire = SyncFieldCrypto::encryptOutbound(QStringLiteral("students"), studentRow("s2"), *encryption,
                                                        QStringLiteral("s2"));
};

// On a fresh pull local work outweighs the server's silence: c1 stays because s1 below it has an
// unpushed seat. c2 has no such work and is the one record dropped.
TEST_F(SyncRebuildTest, AFreshPullKeepsTheRootsOfOpenWork)
{
    const RebuildCompletion done = rebuild(RebuildCause::fresh, {serverPage()});
    EXPECT_TRUE(done.completed);
    EXPECT_EQ(done.dropped, 1);
    EXPECT_EQ(done.report.counts, (DeviceCounts{{on(DeviceCounterEvent::rebuildDropped, "school_classes"), 1}}));
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM school_classes")), QStringList{"c1"});
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM students ORDER BY id")), (QStringList{"s1", "s2"}));
    EXPECT_EQ(test::waitFor(marks->lastServerSync()), QStringLiteral("w9"));
}

// With this cause the server's list decides. Both classes go, s1 goes with its open edit and a
// notice, and s2, which the server did deliver, loses its parent and becomes a debt so that it is
// asked for again.
TEST_F(SyncRebuildTest, AHorizonPullDropsWhatTheServerForgotAndOwesTheDeliveredChildren)
{
    const RebuildCompletion done = rebuild(RebuildCause::horizon, {serverPage()});
    EXPECT_EQ(done.dropped, 2);
    // The drop count covers the two classes alone; the students removed below them appear as a
    // debt and as discarded work.
    EXPECT_EQ(done.report.counts, (DeviceCounts{{on(DeviceCounterEvent::aroseParentsMissing, "students"), 1},
                                                {on(DeviceCounterEvent::discardedOpenWork, "students"), 1},
                                                {on(DeviceCounterEvent::rebuildDropped, "school_classes"), 2}}));
    EXPECT_EQ(rows("school_classes"), 0);
    EXPECT_EQ(rows("students"), 0);
    EXPECT_EQ(rows("sync_mutations_log"), 0);
    EXPECT_EQ(pendingNotices(), (SyncNoticeBatch{{SyncNoticeKind::discarded, {ref("s1", "students")}}}));
    EXPECT_EQ(storedDebts(), (QList<BookedDebt>{{{ref("s2", "students"), ParentsMissing{}}, kBuild}}));
    EXPECT_TRUE(clocksOf("students", "s2").empty());
}

// Absence proves something only for a table that was listed in full. A missing section or an entry
// without an id leaves open which records the server has, so nothing of that table may be dropped
// or settled.
TEST_F(SyncRebuildTest, TablesNotFullyListedAndHealsKeepTheirRows)
{
    owe({ref("s7", "students"), ref("h7", "holidays"), ref("c7", "school_classes")});
    // After a heal nothing is dropped; debts of undelivered records of fully listed tables settle.
    Json unidentified = serverPage();
    // The entry cannot be matched to a class, so it could be any of them.
    unidentified["school_classes"] = Json::array({Json{{"encrypted_name", "x"}}});
    const RebuildCompletion healed =
        rebuild(RebuildCause::afterHeal, {unidentified, Json{{"holidays", Json::array()}}});
    EXPECT_EQ(healed.dropped, 0);
    // s7 and h7 were not delivered although their tables were listed in full, so their debts end.
    // c7 stays owed because of the class entry without an id.
    EXPECT_EQ(healed.report.counts, (DeviceCounts{{on(DeviceCounterEvent::settledAcknowledged, "holidays"), 1},
                                                  {on(DeviceCounterEvent::settledAcknowledged, "students"), 1}}));
    EXPECT_EQ(storedDebts().size(), 1) << "the class table had an entry without id";
    EXPECT_EQ(rows("school_classes"), 2);

    // A class section with an entry without id, or none at all, keeps every class.
    test::waitFor(marks->setLastServerSync(QStringLiteral("w1")));
    // The stored mark is set to the expected "w1" beforehand. Without that the result 0 could come
    // from the failed comparison of marks instead of the rule tested here.
    EXPECT_EQ(rebuild(RebuildCause::horizon, {unidentified}, QStringLiteral("w1")).dropped, 0);
    // A completed rebuild moves the mark to "w9", so it has to be set again before the next one.
    test::waitFor(marks->setLastServerSync(QStringLiteral("w2")));
    EXPECT_EQ(rebuild(RebuildCause::horizon, {Json{{"students", {studentWire}}}}, QStringLiteral("w2")).dropped, 0);
    EXPECT_EQ(rows("school_classes"), 2);

    // A lost compare and set drops nothing.
    const RebuildCompletion lost = rebuild(RebuildCause::horizon, {serverPage()}, QStringLiteral("w0"));
    // The pull expected "w0" while "w9" is stored, meaning that the mark changed in between. The
    // rebuild then returns the default result and leaves rows and mark untouched.
    EXPECT_EQ(lost, RebuildCompletion());
    EXPECT_EQ(rows("school_classes"), 2);
    EXPECT_EQ(test::waitFor(marks->lastServerSync()), QStringLiteral("w9"));
}

// Holds the decryption of a page until the test lets it go.
class GatedOffload final : public SyncOffload
{
public:
    // The work is done at once, and what is held back is the return to the processor. The flag is
    // set after the work and before the wait, so a test that sees it knows the import is under way
    // and cannot finish yet.
    QCoro::Task<void> run(std::function<void()> work) override
    {
        work();
        running = true;
        QFuture<void> opened = gate.future();
        co_await opened;
    }
    // The test calls start() before the page is processed and finish() to let it go on; until then
    // the import stays suspended.
    QPromise<void> gate;
    bool running = false;
};

// Counts the imports it runs for the database's own write scope.
class CountingWriteScope final : public SyncWriteScope
{
public:
    explicit CountingWriteScope(std::shared_ptr<AppDatabase> database)
        : m_inner(std::move(database))
    {
    }
    QCoro::Task<void> runImport(std::function<QCoro::Task<void>(SyncImportScope&)> apply,
                                std::function<QCoro::Task<void>()> prepare) override
    {
        // Counted on the call and before anything runs, so an import that fails counts as well.
        // The last case of the test below depends on that.
        ++imports;
        // The inner task is passed on as it is, so errors and results reach the processor
        // unchanged.
        return m_inner.runImport(std::move(apply), std::move(prepare));
    }
    int imports = 0;

private:
    DbSyncWriteScope m_inner;
};

// Opening an import has a cost even if nothing is written, so pages without content must not reach
// the write scope. The processor is put together by hand here in order to slip in the counting
// scope.
TEST_F(SyncDataProcessorTest, OnlyAPageThatCarriesSomethingOpensAnImport)
{
    const auto scope = std::make_shared<CountingWriteScope>(db());
    SyncDataProcessor::Ports ports{std::make_shared<DbSyncStore>(db()),
                                   std::make_shared<DbSyncOutbox>(db()),
                                   clocks,
                                   scope,
                                   std::make_shared<ComputeOffload>(),
                                   encryption,
                                   std::make_shared<DbSyncConflictAck>(db()),
                                   debts,
                                   notices,
                                   kBuild};
    const auto counted = std::make_shared<SyncDataProcessor>(ports);
    const Json conflict{{"seq", 4},          {"table_name", "students"}, {"record_id", "s1"}, {"unit", "seat"},
                        {"lost_clock", "a"}, {"winner_clock", "b"},      {"kind", "update"}};
    // The number is how many imports the page may open. Empty lists, unrelated members and a null
    // refetched section give 0; a single row, tombstone, conflict or refetched id gives 1. A
    // section of the wrong type also gives 1, as it is content until the import rejects it.
    const QList<std::tuple<const char*, Json, int>> cases{
        {"no member", Json::object(), 0},
        {"empty lists and other members",
         Json{{"watermark", "e1:1"},
              {"server_timestamp", "2026-03-01T00:00:00.000Z"},
              {"conflicts", Json::array()},
              {"students", Json::array()},
              {"deleted_grades", Json::array()},
              {"refetched", Json{{"grades", Json::array()}}}},
         0},
        {"refetched null", Json{{"refetched", nullptr}}, 0},
        {"a row", Json{{"school_classes", Json::array({wire("school_classes", classRow("c1"))})}}, 1},
        {"a tombstone", Json{{"deleted_students", Json::array({Json{{"id", "s9"}, {"hlc", hlc(2).toStdString()}}})}},
         1},
        {"a conflict", Json{{"conflicts", Json::array({conflict})}}, 1},
        {"a re-fetched id", Json{{"refetched", Json{{"grades", Json::array({"g9"})}}}}, 1},
        {"a section of the wrong kind", Json{{"students", Json::object()}}, 1},
    };
    for (const auto& [name, page, imports] : cases) {
        // The scope is shared by the cases, so the count starts again for each page.
        scope->imports = 0;
        try {
            test::waitFor(counted->processResponse(page, kPageTime));
        } catch (const FormatException&) {
            // The wrong kind fails inside the import, as before.
        }
        EXPECT_EQ(scope->imports, imports) << name;
    }
    // Just one case carries a class and one a conflict, with number 4; both were really written by
    // the counted imports.
    EXPECT_EQ(rows("school_classes"), 1);
    EXPECT_EQ(test::waitFor(DbSyncConflictAck(db()).acknowledged()), 4);
}

// Decryption suspends the import, which gives a local edit the chance to slip in between. The edit
// must queue behind the import, or the page would overwrite it with the server's older value.
TEST_F(SyncDataProcessorTest, ALocalEditMadeWhileAPageDecryptsLandsAfterItAndStaysOpen)
{
    pullClassTree();
    auto offload = std::make_shared<GatedOffload>();
    // The promise has to be started before anyone waits on its future, and so before the page is
    // handed over.
    offload->gate.start();
    SyncDataProcessor::Ports ports{std::make_shared<DbSyncStore>(db()),
                                   std::make_shared<DbSyncOutbox>(db()),
                                   clocks,
                                   std::make_shared<DbSyncWriteScope>(db()),
                                   offload,
                                   encryption,
                                   std::make_shared<DbSyncConflictAck>(db()),
                                   debts,
                                   notices,
                                   kBuild};
    const auto gated = std::make_shared<SyncDataProcessor>(ports);
    Json s1 = studentRow("s1");
    s1["seat"] = "enc:server";
    auto importing = gated->processResponse(Json{{"students", {wire("students", s1, {{"seat", hlc(30)}})}}}, kPageTime);
    // Waits until the import is held at the gate. An edit sent earlier could come before the
    // import and prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return offload->running; }));
    // A local edit as the app writes one: a transaction of the write queue.
    auto edit = [](DbScope& scope) -> QCoro::Task<void> {
        co_await scope.update(QStringLiteral("UPDATE students SET seat = 'enc:local' WHERE id = 's1'"));
    };
    auto editing = db()->transaction(edit);
    // The gate is still closed here, so an edit that had finished would have run inside the open
    // import.
    EXPECT_FALSE(editing.isReady()) << "the edit waits behind the import";
    offload->gate.finish();
    // The import is awaited first, in the order in which the two are expected to finish.
    test::waitFor(std::move(importing));
    test::waitFor(std::move(editing));
    EXPECT_EQ(texts(QStringLiteral("SELECT seat FROM students WHERE id = 's1'")), QStringList{"enc:local"});

    // The next page finds the edit open and keeps it.
    s1["seat"] = "enc:server-2";
    process(Json{{"students", {wire("students", s1, {{"seat", hlc(31)}})}}});
    EXPECT_EQ(texts(QStringLiteral("SELECT seat FROM students WHERE id = 's1'")), QStringList{"enc:local"});
    // The clock is still hlc(30) from the gated page: the later page offered hlc(31), but the open
    // seat keeps both its value and its clock.
    EXPECT_EQ(found(clocksOf("students", "s1"), QStringLiteral("seat")).value_or(QString()).toStdString(),
              hlc(30).toStdString());
}

}  // namespace
