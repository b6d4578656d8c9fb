/*
 * Drives a DbSyncStore against a real database and checks what a pulled page of rows leaves
 * behind. The row builders produce JSON records for one class, its students and the grades of
 * student s1, so a page must bring or find c1 before students and s1 before grades. upsert() of
 * the fixture runs the store inside one import and hands back which ids were written and which
 * were rejected, with the kind of refusal. The tests hold that result against plain SQL counts,
 * and go on to reading ids back, deleting, and errors that end an import instead of rejecting a
 * row.
 */
#include "app/core/services/sync/database/db_sync_store.h"
#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "packages/core/app_error.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Two fields are null, so comparing a stored row with classRow() covers nulls as well as values.
// The id stays c1, which makes a second classRow() in a later page an update of the same class.
SyncRecordJson classRow(int color = 3)
{
    auto row = SyncRecordJson::parse(
        R"({"id":"c1","encrypted_name":"enc:7a","encrypted_subject":null,"school_year":"24/25","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2024-03-01T12:00:00.000Z"})");
    row["color_index"] = color;
    return row;
}

// class_id stays c1: the row breaks the foreign key unless that class is stored already or comes
// in the same page.
SyncRecordJson studentRow(const QString& id)
{
    auto row = SyncRecordJson::parse(
        R"({"id":"s1","class_id":"c1","encrypted_first_name":"enc:f1","encrypted_last_name":"enc:l1","seat":"enc:s1","updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = id.toStdString();
    return row;
}

// A day grade of s1; two grades of one day break the unique index of day grades.
SyncRecordJson gradeRow(const QString& id, int day)
{
    auto row = SyncRecordJson::parse(
        R"({"id":"g1","student_id":"s1","assessment_id":null,"date":"2024-03-01","encrypted_value":"enc:v1","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = id.toStdString();
    // day counts from 2024-01-01, so 0 gives 2024-01-01, 10 gives 2024-01-11 and 299 gives
    // 2024-10-26. Different day numbers give different dates, and a clash arises just where a test
    // repeats a number.
    row["date"] = QDate(2024, 1, 1).addDays(day).toString(Qt::ISODate).toStdString();
    return row;
}

class DbSyncStoreTest : public test::SyncAdapterTest
{
protected:
    void SetUp() override
    {
        // The base class must go first: it fills the pointer that db() returns, and a store built
        // earlier would be given a null one.
        SyncAdapterTest::SetUp();
        store = std::make_shared<DbSyncStore>(db());
    }

    // The import step returns nothing, so the coroutine writes the result through a reference to
    // this frame. That holds because inImport() waits for the import to end before it returns.
    UpsertResult upsert(RowsByTable rows)
    {
        UpsertResult result;
        inImport(
            [&](SyncImportScope& scope) -> QCoro::Task<void> { result = co_await store->upsertRows(scope, rows); });
        return result;
    }

    std::shared_ptr<DbSyncStore> store;
};

TEST_F(DbSyncStoreTest, APageWithOneUnstorableGradeWritesTheOthersRowByRowAndReportsIt)
{
    QList<SyncRecordJson> grades;
    QList<QString> expected;
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("g%1").arg(i, 3, 10, QLatin1Char('0'));
        // g150 takes the day of g010.
        grades.append(gradeRow(id, i == 150 ? 10 : i));
        // Collected in page order, since the list of written ids is compared element by element
        // and a different order would fail too.
        if (i != 150) {
            expected.append(id);
        }
    }
    // Given children first: the store writes parents first.
    const UpsertResult result = upsert({{QStringLiteral("grades"), grades},
                                        {QStringLiteral("students"), {studentRow(QStringLiteral("s1"))}},
                                        {QStringLiteral("school_classes"), {classRow()}}});

    EXPECT_EQ(result.written.at(QStringLiteral("grades")), expected);
    EXPECT_EQ(result.written.at(QStringLiteral("students")), QList<QString>{QStringLiteral("s1")});
    EXPECT_EQ(result.written.at(QStringLiteral("school_classes")), QList<QString>{QStringLiteral("c1")});
    // g010 and g150 both fall on 2024-01-11. g010 comes first in the page and keeps the day, so
    // g150 is the one refused, and the 149 grades behind it are still written.
    EXPECT_EQ(result.rejected,
              (QList<RejectedRow>{{{QStringLiteral("g150"), QStringLiteral("grades")}, Unrepresentable::unique}}));
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM grades")), 299);
    // Capture was off: nothing of the page went to the outbox.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), 0);
}

TEST_F(DbSyncStoreTest, RowsTheStoreCannotTakeAreRejectedByKindWithoutTouchingTheDatabase)
{
    SyncRecordJson noName = classRow();
    // The key is removed, not set to null: the record then cannot be turned into a row, which
    // counts as a conversion failure and not as a broken constraint.
    noName.erase("encrypted_name");
    SyncRecordJson orphan = studentRow(QStringLiteral("s9"));
    // The missing parent is a class nobody sent. Pointing at c1 would mix this case with the
    // rejection of the class above.
    orphan["class_id"] = "nowhere";

    const UpsertResult result =
        upsert({{QStringLiteral("school_classes"), {noName}}, {QStringLiteral("students"), {orphan}}});
    EXPECT_EQ(
        result.rejected,
        (QList<RejectedRow>{{{QStringLiteral("c1"), QStringLiteral("school_classes")}, Unrepresentable::conversion},
                            {{QStringLiteral("s9"), QStringLiteral("students")}, Unrepresentable::foreignKey}}));
    // A table whose rows were all rejected still has its entry, with an empty list; at() would
    // throw if the key were absent.
    EXPECT_EQ(result.written.at(QStringLiteral("school_classes")), QList<QString>{});
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 0);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM students")), 0);
    EXPECT_EQ(upsert({}), UpsertResult{});
}

TEST_F(DbSyncStoreTest, OnlyConstraintCodesAreRefusalsOfTheRow)
{
    // SQLite's extended codes carry the primary code in the low byte: 2067 is 8 * 256 + 19, and 19
    // is the constraint error. The low byte alone does not decide, though. 1811 is 7 * 256 + 19
    // and a bare 19 has no detail, and both must give nullopt, so that the error ends the import
    // instead of being booked as a rejected row.
    const QList<std::pair<int, std::optional<Unrepresentable>>> codes{
        {275, Unrepresentable::check},       {787, Unrepresentable::foreignKey}, {1299, Unrepresentable::notNull},
        {1555, Unrepresentable::unique},     {2067, Unrepresentable::unique},    {2579, Unrepresentable::constraint},
        {3091, Unrepresentable::constraint}, {5, std::nullopt} /* busy */,       {10, std::nullopt} /* I/O */,
        {266, std::nullopt} /* I/O read */,  {1811, std::nullopt} /* trigger */, {19, std::nullopt},
    };
    for (const auto& [code, kind] : codes) {
        EXPECT_EQ(refusalKind(code), kind) << code;
    }
}

TEST_F(DbSyncStoreTest, AnErrorThatIsNoRefusalOfTheRowFailsThePage)
{
    // Class and student are stored beforehand, so the grades below meet their foreign key and the
    // trigger is the one thing left that can stop them.
    upsert({{QStringLiteral("school_classes"), {classRow()}}, {QStringLiteral("students"), {studentRow("s1")}}});
    // RAISE(ABORT) in a trigger yields the code 1811, which the table of the test above maps to no
    // refusal. The condition on g2 lets g1 pass.
    test::waitFor(db()->execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_g2 BEFORE INSERT ON grades WHEN NEW.id = 'g2' BEGIN SELECT RAISE(ABORT, 'nein'); "
        "END")));
    DbSyncWriteScope scope(db());
    std::shared_ptr<DbSyncStore> rows = store;
    const RowsByTable page{
        {QStringLiteral("grades"), {gradeRow(QStringLiteral("g1"), 1), gradeRow(QStringLiteral("g2"), 2)}}};
    EXPECT_THROW(
        test::waitFor(scope.runImport(
            [&](SyncImportScope& import) -> QCoro::Task<void> { co_await rows->upsertRows(import, page); }, {})),
        std::exception);
    // g1 was a valid row, yet it is not there either: the exception takes the whole import back,
    // so a page is not left half applied.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM grades")), 0);
}

TEST_F(DbSyncStoreTest, APulledClassRowUpdatesTheClassInPlaceAndKeepsItsStudents)
{
    upsert({{QStringLiteral("school_classes"), {classRow(3)}}, {QStringLiteral("students"), {studentRow("s1")}}});
    // Same id, new color. If the write deleted c1 and inserted it again, the delete could take s1
    // along through its reference; the student list below would show that.
    const UpsertResult result = upsert({{QStringLiteral("school_classes"), {classRow(5)}}});
    EXPECT_TRUE(result.rejected.isEmpty());
    EXPECT_EQ(integer(QStringLiteral("SELECT color_index FROM school_classes WHERE id = 'c1'")), 5);
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM students")), QStringList{QStringLiteral("s1")});

    const auto row = test::waitFor(store->rowAsJson(nullptr, QStringLiteral("school_classes"), QStringLiteral("c1")));
    ASSERT_TRUE(row.has_value());
    // The whole record is compared, not just the color: what goes in as JSON has to come out
    // equal, nulls and the updated_at text included.
    EXPECT_EQ(*row, classRow(5));
    // An unknown id is an ordinary answer here, nullopt, and no error.
    EXPECT_EQ(test::waitFor(store->rowAsJson(nullptr, QStringLiteral("school_classes"), QStringLiteral("c9"))),
              std::nullopt);
}

TEST_F(DbSyncStoreTest, IdsAreReadInChunksPagesAndPerTable)
{
    QList<SyncRecordJson> students;
    QList<QString> ids;
    for (int i = 0; i < 1'100; ++i) {
        // Four digits with leading zeros make the text order equal to the order of creation.
        // Unpadded, s10 would sort before s2 and the pages below would not match the slices of
        // ids.
        ids.append(QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')));
        students.append(studentRow(ids.last()));
    }
    upsert({{QStringLiteral("school_classes"), {classRow()}}, {QStringLiteral("students"), students}});

    const QString table = QStringLiteral("students");
    EXPECT_EQ(test::waitFor(store->idsAfter(table, std::nullopt, 500)), ids.mid(0, 500));
    // The given id itself is excluded: after s0999 come s1000 to s1099, 100 ids, fewer than the
    // limit of 500. A caller can pass the last id of one page to get the next, until the page is
    // empty.
    EXPECT_EQ(test::waitFor(store->idsAfter(table, ids.at(999), 500)), ids.mid(1000));
    EXPECT_EQ(test::waitFor(store->idsAfter(table, ids.last(), 500)), QList<QString>{});

    QList<QString> asked = ids;
    asked.append(QStringLiteral("missing"));
    // 1,101 ids are asked for in one call and 1,100 come back; the unknown one is left out without
    // an error.
    EXPECT_EQ(test::waitFor(store->idsWhere(nullptr, table, QStringLiteral("id"), asked)).size(), 1'100);
    EXPECT_EQ(test::waitFor(store->idsWhere(nullptr, table, QStringLiteral("class_id"), {QStringLiteral("c1")})).size(),
              1'100);
    EXPECT_EQ(test::waitFor(store->rowsAsJson(nullptr, table, asked)).size(), 1'100);

    const auto all = test::waitFor(store->allIds(nullptr));
    // Tables without rows count as well: grades has an entry with an empty list, so a caller can
    // look up a table without first testing for it.
    EXPECT_EQ(all.size(), std::size_t(17));
    EXPECT_EQ(all.at(table).size(), 1'100);
    EXPECT_TRUE(all.at(QStringLiteral("grades")).isEmpty());
}

TEST_F(DbSyncStoreTest, NamesOutsideTheContractAreRefusedBeforeAnythingHappens)
{
    upsert({{QStringLiteral("school_classes"), {classRow()}}, {QStringLiteral("students"), {studentRow("s1")}}});
    EXPECT_TRUE(store->knowsTable(QStringLiteral("students")));
    // sync_hlc is a table of the database, but not one whose rows are synced, so existing in the
    // schema is not enough.
    EXPECT_FALSE(store->knowsTable(QStringLiteral("sync_hlc")));

    // Takes a callable instead of a finished task, so that an error thrown while the call is being
    // made lands in the same try. Other exception types pass through and fail the test, and the
    // argument name shows that the table was the reason.
    const auto expectArgumentError = [](auto call) {
        try {
            test::waitFor(call());
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.argumentName(), QStringLiteral("table"));
        }
    };
    std::shared_ptr<DbSyncStore> rows = store;
    DbSyncWriteScope scope(db());
    // One valid table beside one outside the contract: s1 must survive although its own entry
    // could have been deleted.
    const IdsByTable doomed{{QStringLiteral("students"), {QStringLiteral("s1")}},
                            {QStringLiteral("local_prefs"), {QStringLiteral("x")}}};
    expectArgumentError([&] {
        return scope.runImport(
            [&](SyncImportScope& import) -> QCoro::Task<void> { co_await rows->deleteRows(import, doomed); }, {});
    });
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM students")), 1);
    expectArgumentError([&] { return rows->idsAfter(QStringLiteral("students; DROP TABLE grades"), std::nullopt, 5); });

    // c1 does hold color 3, so the query would have a match. The refusal concerns the column, and
    // it is a StateError, unlike the ArgumentError for a table name.
    EXPECT_THROW(test::waitFor(store->idsWhere(nullptr, QStringLiteral("school_classes"), QStringLiteral("color_index"),
                                               {QStringLiteral("3")})),
                 StateError);

    // Deleting in reference order: the class goes, its students with it.
    const IdsByTable both{{QStringLiteral("students"), {QStringLiteral("s1")}},
                          {QStringLiteral("school_classes"), {QStringLiteral("c1")}}};
    inImport([&](SyncImportScope& import) -> QCoro::Task<void> { co_await rows->deleteRows(import, both); });
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM school_classes")), 0);
}

}  // namespace
