/*
 * Checks how rows refused during an import become debts, how those debts are counted and reported,
 * and how their stored and wire texts are read. The fixture hands one fake store, debt store,
 * scope and tally to the asynchronous steps and waits for each result, so state builds up over the
 * calls within a test. The vocabulary tests work without the fixture on plain values.
 */
#include "packages/observability/tests/recording_reporter.h"
#include "packages/sync/pull/import_debt_steps.h"
#include "packages/sync/pull/sync_import_defect.h"
#include "packages/sync/tests/sync_fakes.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Without an assessment the member is present as JSON null, not left out, so both kinds of row
// have the same members.
SyncRecordJson grade(const char* id, const char* student, std::optional<const char*> assessment = std::nullopt)
{
    SyncRecordJson row{{"id", id}, {"student_id", student}};
    row["assessment_id"] = assessment ? SyncRecordJson(*assessment) : SyncRecordJson(nullptr);
    return row;
}

// Takes the id first and the table second; the encoded pairs checked below hold them the other way
// round, table first.
RecordRef ref(const char* id, const char* table)
{
    return {QString::fromLatin1(id), QString::fromLatin1(table)};
}

// GoogleTest builds a new fixture for each test, so debts and counts start empty every time and
// never pass from one test to the next.
class ImportDebtsTest : public ::testing::Test
{
protected:
    QList<ImportDebt> classify(const QList<RejectedRow>& rejected, const RowsByTable& rows)
    {
        return test::waitFor(classifyRejected(store, &scope, rejected, rows, kSyncTableByName()));
    }
    // Every call adds to the same stored debts and tally, so a second call with a known record
    // shows whether it is counted again.
    void record(const QList<ImportDebt>& debts, const char* build)
    {
        test::waitFor(recordDebts(stored, scope, debts, QString::fromLatin1(build), tally));
    }

    test::FakeSyncStore store;
    test::FakeSyncDebts stored;
    test::FakeImportScope scope;
    DeviceCounts tally;
};

// A report holds its error as an exception_ptr, so table and kind can be read only after
// rethrowing it. Each defect becomes a text such as "grades/unique"; anything else becomes
// "other", which fails the caller's comparison instead of ending the test with an exception.
QStringList reportedDefects(const test::RecordingReporter& reporter)
{
    QStringList defects;
    for (const auto& report : reporter.reports) {
        try {
            std::rethrow_exception(report.error);
        } catch (const SyncImportDefect& defect) {
            defects.append(defect.table() + u'/' + defect.kind());
            // Checked here so that each test listing its defects also covers the diagnostic and
            // the log area.
            EXPECT_EQ(report.diagnostic, Diagnostic::syncImport(defect.table(), defect.kind()));
            EXPECT_EQ(report.area, LogArea::sync);
        } catch (...) {
            defects.append(QStringLiteral("other"));
        }
    }
    return defects;
}

}  // namespace

TEST_F(ImportDebtsTest, RejectedRowsBecomeMissingParentsOrUnrepresentable)
{
    // s-present is the only parent the store knows; s-absent and a-absent must come out as
    // missing.
    store.existing[QStringLiteral("students")] = {QStringLiteral("s-present")};
    const RowsByTable page{{QStringLiteral("grades"),
                            {grade("g1", "s-absent"), grade("g2", "s-present"), grade("g3", "s-absent", "a-absent"),
                             grade("g4", "s-absent")}}};
    const QList<RejectedRow> rejected{{ref("g1", "grades"), Unrepresentable::foreignKey},
                                      {ref("g2", "grades"), Unrepresentable::notNull},
                                      {ref("g3", "grades"), Unrepresentable::foreignKey},
                                      {ref("g4", "grades"), Unrepresentable::conversion},
                                      {ref("g9", "grades"), Unrepresentable::unique}};
    const QList<ImportDebt> expected{
        {ref("g1", "grades"), ParentsMissing{{ref("s-absent", "students")}}},
        {ref("g2", "grades"), NotRepresentable{Unrepresentable::notNull}},
        {ref("g3", "grades"), ParentsMissing{{ref("s-absent", "students"), ref("a-absent", "assessments")}}},
        // Conversion asks for no parent, even where one is absent.
        {ref("g4", "grades"), NotRepresentable{Unrepresentable::conversion}},
        // Not among the page's rows: no parents to ask for.
        {ref("g9", "grades"), NotRepresentable{Unrepresentable::unique}},
    };
    // The debts are expected in the order of the rejected rows. g2 and g1 differ in reason and in
    // whether their student exists.
    EXPECT_EQ(classify(rejected, page), expected);
    // All parents in one look-up per table, each id once.
    EXPECT_EQ(store.lookups, (QStringList{"assessments.id:a-absent", "students.id:s-absent,s-present"}));
    EXPECT_EQ(encodeRowRefs(std::get<ParentsMissing>(expected.at(0).cause).parents),
              QStringLiteral(R"([["students","s-absent"]])"));

    // The log is emptied first, so that the check below sees only what the second call asks: with
    // no rejected rows, nothing.
    store.lookups.clear();
    EXPECT_TRUE(classify({}, page).isEmpty());
    EXPECT_TRUE(store.lookups.isEmpty());
}

TEST_F(ImportDebtsTest, ParentsAreTheTextValuesOfTheReferences)
{
    const SyncTable& grades = *kSyncTableByName().find(QStringLiteral("grades"));
    // The parents follow the order of the table's references, student before assessment, and not
    // the order of the row's members.
    EXPECT_EQ(parentsOf(grades, grade("g", "s", "a")),
              (QList<RecordRef>{ref("s", "students"), ref("a", "assessments")}));
    // Null, a number or a missing member name no parent, whatever the nullable flag says.
    EXPECT_EQ(parentsOf(grades, SyncRecordJson{{"id", "g"}, {"student_id", 7}}), QList<RecordRef>());
    // A row that is not even an object has no parents; it must not throw.
    EXPECT_EQ(parentsOf(grades, SyncRecordJson::array()), QList<RecordRef>());
}

TEST_F(ImportDebtsTest, ArisenDebtsCountOnceAndEachPairIsReportedOncePerBuild)
{
    test::LogCapture capture;
    const ImportDebt unique{ref("g1", "grades"), NotRepresentable{Unrepresentable::unique}};
    const ImportDebt missing{ref("g2", "grades"), ParentsMissing{{ref("s1", "students")}}};
    record({unique, missing, {ref("g3", "grades"), NotRepresentable{Unrepresentable::unique}}}, "build-1");
    // The same record refused on a later page counts once; another unique debt of grades is not reported again.
    record({unique, {ref("g4", "grades"), NotRepresentable{Unrepresentable::unique}}}, "build-1");
    const auto p = [](DeviceCounterEvent event, const char* table) {
        return std::pair(event, QString::fromLatin1(table));
    };
    // Not representable are g1, g3 and g4, with g1 refused twice: four refusals, three records, so
    // the count is 3. g2 adds the single missing parent debt.
    EXPECT_EQ(tally, (DeviceCounts{{p(DeviceCounterEvent::aroseParentsMissing, "grades"), 1},
                                   {p(DeviceCounterEvent::aroseNotRepresentable, "grades"), 3}}));
    // One report stands for all unique refusals of grades in this build. The missing parent of g2
    // is counted but not reported as a defect.
    EXPECT_EQ(reportedDefects(*capture.reporter), QStringList{"grades/unique"});

    // Another build reports the pair again.
    record({{ref("g5", "grades"), NotRepresentable{Unrepresentable::unique}}}, "build-2");
    // The reporter keeps its earlier reports, so two entries mean one for build-1 and one for
    // build-2.
    EXPECT_EQ(reportedDefects(*capture.reporter), (QStringList{"grades/unique", "grades/unique"}));
    // The 3 comes from the first call, which recorded g1, g2 and g3 together.
    EXPECT_TRUE(test::LogCapture::lines().contains(
        QStringLiteral("D [sync] 3 Zeile(n) geschuldet, sie werden nach ID nachgeholt.")));

    // An empty list must leave the counts as they are, without adding entries of zero.
    const DeviceCounts before = tally;
    record({}, "build-2");
    EXPECT_EQ(tally, before);
}

TEST(ImportDebtVocabulary, StoredTextsReadBackAndUnknownOnesFail)
{
    // These texts are stored, so they must stay stable even if an enumerator is renamed. Some
    // differ from the enumerator's name: notRepresentable is written as "unrepresentable".
    EXPECT_EQ(fromWire<DebtReason>(QStringLiteral("parents_missing")), DebtReason::parentsMissing);
    EXPECT_EQ(toWire(DebtReason::notRepresentable), QStringLiteral("unrepresentable"));
    EXPECT_EQ(fromWire<Unrepresentable>(QStringLiteral("not_null")), Unrepresentable::notNull);
    EXPECT_EQ(toWire(Unrepresentable::foreignKey), QStringLiteral("foreign_key"));
    EXPECT_EQ(fromWire<DeviceCounterEvent>(QStringLiteral("cascade_discarded_open_work")),
              DeviceCounterEvent::discardedOpenWork);
    EXPECT_EQ(toWire(DeviceCounterEvent::settledAcknowledged), QStringLiteral("import_debt_acknowledged"));
    EXPECT_EQ(debtReasonOf(NotRepresentable{}), DebtReason::notRepresentable);

    // Returns the message of the error, or "accepted" when the read went through, so a missing
    // exception shows up as a plain text mismatch.
    const auto message = [](auto read) -> QString {
        try {
            read();
        } catch (const AppError& e) {
            return e.message();
        }
        return QStringLiteral("accepted");
    };
    // The trailing space is part of the check: texts are not trimmed before they are compared.
    EXPECT_EQ(message([] { fromWire<DebtReason>(QStringLiteral("unrepresentable ")); }),
              QStringLiteral("Unbekannter Schuld-Grund"));
    // An enumerator's name is refused where the stored text is spelt differently, here "not_null".
    EXPECT_EQ(message([] { fromWire<Unrepresentable>(QStringLiteral("notNull")); }), QStringLiteral("Unbekannte Art"));
    EXPECT_EQ(message([] { fromWire<DeviceCounterEvent>(QStringLiteral("rebuildDropped")); }),
              QStringLiteral("Unbekanntes Ereignis"));
}

TEST(ImportDebtVocabulary, RowRefsRoundTripAndRefuseOtherShapes)
{
    const QList<RecordRef> refs{ref("s1", "students"), ref("a1", "assessments")};
    EXPECT_EQ(encodeRowRefs(refs), QStringLiteral(R"([["students","s1"],["assessments","a1"]])"));
    EXPECT_EQ(decodeRowRefs(encodeRowRefs(refs)), refs);
    EXPECT_EQ(decodeRowRefs(QStringLiteral("[]")), QList<RecordRef>());
    // In turn: an object, a pair without its id, an id that is a number, a list without pairs, and
    // a text that is not JSON.
    for (const char* bad : {"{}", "[[\"students\"]]", "[[\"students\",1]]", "[\"students\"]", "nope"}) {
        EXPECT_THROW(decodeRowRefs(QString::fromLatin1(bad)), FormatException) << bad;
    }
}

TEST(ImportDebtVocabulary, SumCountsAddsPerEventAndTable)
{
    const auto key = std::pair(DeviceCounterEvent::settledImported, QStringLiteral("grades"));
    const auto other = std::pair(DeviceCounterEvent::rebuildDropped, QStringLiteral("grades"));
    // The shared key adds up to 2 + 3 = 5. The same table under another event stays a separate
    // entry, and the empty map changes nothing.
    EXPECT_EQ(sumCounts({{{key, 2}}, {{key, 3}, {other, 1}}, {}}), (DeviceCounts{{key, 5}, {other, 1}}));
}

TEST(ImportDebtVocabulary, RefetchedIsAnObjectOfTextArrays)
{
    // A missing member and a null one both mean that nothing was acknowledged; a table with an
    // empty id list, by contrast, stays in the result.
    EXPECT_EQ(acknowledgedIn(SyncRecordJson{{"watermark", "w"}}), std::nullopt);
    EXPECT_EQ(acknowledgedIn(SyncRecordJson{{"refetched", nullptr}}), std::nullopt);
    EXPECT_EQ(acknowledgedIn(SyncRecordJson::parse(R"({"refetched":{"grades":["g1","g2"],"students":[]}})")),
              (IdsByTable{{"grades", {"g1", "g2"}}, {"students", {}}}));
    // One wrong level is enough to refuse the whole answer: the outer value, a table's value, or a
    // single id.
    for (const char* bad :
         {R"({"refetched":[]})", R"({"refetched":{"grades":"g1"}})", R"({"refetched":{"grades":[1]}})"}) {
        EXPECT_THROW(acknowledgedIn(SyncRecordJson::parse(bad)), FormatException) << bad;
    }
}
