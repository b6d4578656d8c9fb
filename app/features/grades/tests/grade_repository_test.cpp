/*
 * Runs the grade repository against a real database from the fixture and checks what it stores,
 * reads, watches and refuses. Most tests write rows through the repository or directly as
 * encrypted rows, then compare a one-off read, a watched list or the raw column text with values
 * worked out by hand. Row ids are derived from student and day or student and assessment, so a
 * test can address a row without reading it first. Database calls are asynchronous: waitFor runs
 * one to its end, waitUntil lets events through until a watch has delivered. Subscriptions write
 * into locals of the test, which are therefore declared before the subscription.
 */
#include "packages/schema/assessments_table.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grades_table.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/database/connection/db_worker.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "app/features/grades/data/grade_rows.h"
#include "app/core/database/tests/revocation_race.h"
#include "app/features/grades/tests/grades_database_fixture.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/app_error.h"
#include "packages/crypto/field_decryptor.h"

#include <QCoreApplication>

#include <QUuid>

#include <algorithm>

namespace sorvantik {
namespace {

// Adds a repository and ways to write grades past it. Rows stored directly must use the same ids
// and encryption contexts as the repository, otherwise it would treat them as damaged or miss
// them.
class GradeRepositoryTest : public test::GradesDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base goes first: db and encryption come from it and are handed to the repository on
        // the next line.
        GradesDatabaseTest::SetUp();
        repository = std::make_unique<GradeRepositoryImpl>(db, encryption);
    }

    // Inserts an assessment for the class and returns its random id, which gradeId and addGrade
    // need. Each cipher text is bound to the row's id and its column name through the context, so
    // the id has to exist before the first field is encrypted.
    QString addAssessment(const QString& classId, const QString& date)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const db::Assessment row{
            id,
            classId,
            encryption->encryptField(QStringLiteral("Test"), context(id, "assessments.encrypted_name")),
            encryption->encryptField(QStringLiteral("written"), context(id, "assessments.type")),
            1,
            encryption->encryptField(QStringLiteral("1.0"), context(id, "assessments.weight")),
            CalendarDay::parse(date),
            Instant::now()};
        test::waitFor(insertRow<db::AssessmentsTable>(*db, row));
        return id;
    }

    // The id follows from the pair alone, so a second save for the same student and assessment
    // meets the same row.
    QString gradeId(const QString& studentId, const QString& assessmentId) const
    {
        return encryption->deterministicId(RecordIdInput::gradeAssessment(studentId, assessmentId));
    }

    // Raw text of one grades column, still encrypted where the column is. A missing row gives an
    // empty string, while a stored NULL comes back as the text "NULL", so the tests can tell the
    // two apart.
    QString column(const QString& name, const QString& id)
    {
        const QStringList values = texts(QStringLiteral("SELECT %1 FROM grades WHERE id = '%2'").arg(name, id));
        return values.isEmpty() ? QString() : values.first();
    }

    // A daily grade written as another device would: value cipher text under the row's id.
    void storeDaily(const QString& studentId, const QString& day, const QString& valueText)
    {
        // The value is encrypted as text, not as a number, so a caller can store something that
        // opens but is no grade, such as "kaputt".
        const QString id = encryption->deterministicId(RecordIdInput::dailyParticipation(studentId, day));
        const db::Grade row{id,
                            studentId,
                            std::nullopt,
                            CalendarDay::parse(day),
                            QStringLiteral("fuenf_stufen"),
                            encryption->encryptField(valueText, context(id, "grades.encrypted_value")),
                            std::nullopt,
                            Instant::now()};
        test::waitFor(insertRow<db::GradesTable>(*db, row));
    }

    // n daily grades of the student on consecutive days, in one trip.
    void storeDailies(const QString& studentId, int n)
    {
        // Row i falls on 2024-09-02 plus i days, has the value 1 + i % 5 and the note "Notiz i".
        // Row 3 is thus 2024-09-05 with value 4, row 5 is 2024-09-07 with value 1 again. Several
        // tests rely on these numbers.
        QList<SqlStatement> rows;
        for (int i = 0; i < n; ++i) {
            const QString day = CalendarDay::of(2024, 9, 2).addDays(i).toIso();
            const QString id = encryption->deterministicId(RecordIdInput::dailyParticipation(studentId, day));
            const db::Grade row{
                id,
                studentId,
                std::nullopt,
                CalendarDay::parse(day),
                QStringLiteral("fuenf_stufen"),
                encryption->encryptFieldDouble(1 + i % 5, context(id, "grades.encrypted_value")),
                encryption->encryptField(QStringLiteral("Notiz %1").arg(i), context(id, "grades.encrypted_note")),
                Instant::now()};
            rows.append(insertStatement<db::GradesTable>(db::GradesTable::toColumns(row)));
        }
        // One batch for all rows instead of a wait per row, which matters with the 400 rows of the
        // sign-out tests.
        test::waitFor(db->batch(rows));
    }

    // Rounds over s1's 400 grades: a sign-out while the worker decodes hands out nothing afterwards.
    void expectNothingAfterASignOut(const std::function<QCoro::Task<qint64>()>& touch, qint64 stepNs)
    {
        // The caller must have stored the 400 grades of s1 beforehand. Each repository is built
        // around the decryptor it is handed, so that revoking it hits exactly that repository;
        // touch is the write that sets the watch working again.
        test::expectNothingAfterRevocation(
            *db, *encryption, 400,
            [&](std::shared_ptr<FieldDecryptor> decryptor) {
                return std::make_shared<GradeRepositoryImpl>(db, encryption, std::move(decryptor));
            },
            [](GradeRepositoryImpl& grades) { return grades.watchGradesForStudents({QStringLiteral("s1")}); },
            [](GradeRepositoryImpl& grades) { return grades.getGradesForClass(QStringLiteral("c1")); }, touch, stepNs);
    }

    // Rebuilt in SetUp for each test. As a member of the derived class it is destroyed before the
    // members of the base fixture.
    std::unique_ptr<GradeRepositoryImpl> repository;
};

// Lists come decoded from the worker in query order; a row that does not open is left out there
// and reported, the others keep their order.
TEST_F(GradeRepositoryTest, ListsArriveDecodedInOrderWithoutTheRowsThatDoNotOpen)
{
    // Thirty good rows for s1 and one for s2, then two different kinds of damage: the "kaputt"
    // value opens but is no number, and the 'x:y:z' value of 2024-09-10 does not open at all.
    storeDailies(QStringLiteral("s1"), 30);
    storeDaily(QStringLiteral("s2"), QStringLiteral("2024-09-03"), QStringLiteral("kaputt"));
    test::waitFor(db->update(QStringLiteral("UPDATE grades SET encrypted_value = 'x:y:z' WHERE date = '2024-09-10' "
                                            "AND student_id = 's1'")));
    const QList<GradeEntity> grades =
        test::waitFor(repository->getGradesForStudents({QStringLiteral("s1"), QStringLiteral("s2")}));
    QStringList ids;
    for (const GradeEntity& grade : grades) {
        ids.append(grade.id);
    }
    // The expected ids come from the query itself. It still returns all 31 rows, which shows that
    // damaged ones are dropped only when they are decoded; taking the two out of this list keeps
    // the order of the other 29.
    QStringList stored = texts(gradePairSelect({}, QStringLiteral("g.student_id IN ('s1', 's2')")));
    ASSERT_EQ(stored.size(), 31);
    stored.removeOne(encryption->deterministicId(
        RecordIdInput::dailyParticipation(QStringLiteral("s1"), QStringLiteral("2024-09-10"))));
    stored.removeOne(encryption->deterministicId(
        RecordIdInput::dailyParticipation(QStringLiteral("s2"), QStringLiteral("2024-09-03"))));
    EXPECT_EQ(ids, stored);
    // Index 3 is row 3 of s1: value 1 + 3 % 5 = 4. The one row of s2 is left out and cannot shift
    // the index.
    EXPECT_EQ(grades.at(3).note, QStringLiteral("Notiz 3"));
    EXPECT_EQ(grades.at(3).value, Decimal(4));
}

// The main thread signs out (the session's decryptor revoked) while the worker decodes watched runs:
// no list and no error arrives after the revocation, a read fails, and the cache is empty.
TEST_F(GradeRepositoryTest, ASignOutWhileTheWorkerDecodesHandsOutNothingAfterwards)
{
    // Has to match the 400 that expectNothingAfterASignOut passes on.
    storeDailies(QStringLiteral("s1"), 400);
    expectNothingAfterASignOut(
        [&] {
            // Writes every grade of s1, so the watch has all 400 to decode again, unlike the
            // one-row change in the narrowed test further down.
            return db->update(QStringLiteral("UPDATE grades SET updated_at = updated_at + 1 WHERE student_id = ?"),
                              QStringLiteral("s1"));
        },
        250'000);
}

// A watch re-reads only the grades a commit changed and merges them on the worker: after every kind of
// change its list is the one a whole read gives, in the same order; an equal list is not delivered, a
// grade that no longer opens is left out (and reported) as a whole read leaves it out.
TEST_F(GradeRepositoryTest, WatchedGradesFollowChangedRowsAsAWholeReadWould)
{
    storeDailies(QStringLiteral("s1"), 20);
    storeDailies(QStringLiteral("s2"), 5);
    const QStringList pupils{QStringLiteral("s1"), QStringLiteral("s2")};
    // Hides the fixture's texts inside this test. A grade becomes a line such as "a1b2c3=4/Notiz
    // 3", with "-" for no value and nothing for no note; comparing two such lists compares order
    // as well as content.
    const auto texts = [](const QList<GradeEntity>& grades) {
        QStringList out;
        for (const GradeEntity& grade : grades) {
            out.append(grade.id.left(6) + u'=' + (grade.value ? grade.value->toString() : QStringLiteral("-")) + u'/'
                       + grade.note.value_or(QString()));
        }
        return out;
    };
    QList<QStringList> seen;
    const Subscription watching = repository->watchGradesForStudents(pupils).listen(
        [&](const QList<GradeEntity>& grades) { seen.append(texts(grades)); });
    // The first list must be in before the steps start, as they count the deliveries that come
    // after it.
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));

    // Day 0 is 2024-09-02, the first day storeDailies fills.
    const auto idOf = [&](const char* pupil, int day) {
        return encryption->deterministicId(RecordIdInput::dailyParticipation(
            QString::fromLatin1(pupil), CalendarDay::of(2024, 9, 2).addDays(day).toIso()));
    };
    const auto setValue = [&](const QString& id, const QString& cipher) {
        test::waitFor(db->update(QStringLiteral("UPDATE grades SET encrypted_value = ? WHERE id = ?"), cipher, id));
    };
    // The cipher text is made for this row's id; under another id it would count as damaged.
    const auto valueCipher = [&](const QString& id, double value) {
        return *encryption->encryptFieldDouble(value, context(id, "grades.encrypted_value"));
    };
    // One write and whether the watch must deliver a list for it. The name only serves the failure
    // message.
    struct Step
    {
        const char* name;
        std::function<void()> write;
        bool delivered;
    };
    // The steps run in order and build on each other. The first takes s1's row 3 from 4 to 5, and
    // the second stores 5 once more, so the row changes but the list does not. The damaged row of
    // s2 drops out of the list and comes back when it is healed, each time with a delivery.
    const QList<Step> steps{
        {"one value", [&] { setValue(idOf("s1", 3), valueCipher(idOf("s1", 3), 5)); }, true},
        {"the same value encrypted anew", [&] { setValue(idOf("s1", 3), valueCipher(idOf("s1", 3), 5)); }, false},
        {"a value that no longer opens", [&] { setValue(idOf("s2", 1), QStringLiteral("x:y:z")); }, true},
        {"that value healed", [&] { setValue(idOf("s2", 1), valueCipher(idOf("s2", 1), 1)); }, true},
        {"a note and a value of two pupils in one transaction",
         [&] {
             // Both rows change in one commit, so exactly one list is expected. The coroutine
             // reaches its captures through the closure, so this local must live until waitFor has
             // run the transaction to its end.
             auto both = [&](DbScope& scope) -> QCoro::Task<void> {
                 const QString note =
                     encryption->encryptField(QStringLiteral("neu"), context(idOf("s1", 7), "grades.encrypted_note"));
                 co_await scope.update(QStringLiteral("UPDATE grades SET encrypted_note = ? WHERE id = ?"), note,
                                       idOf("s1", 7));
                 // Row 4 of s2 held 1 + 4 % 5 = 5, so 2 is a real change.
                 const QString value = valueCipher(idOf("s2", 4), 2);
                 co_await scope.update(QStringLiteral("UPDATE grades SET encrypted_value = ? WHERE id = ?"), value,
                                       idOf("s2", 4));
             };
             test::waitFor(db->transaction(both));
         },
         true},
        {"a deleted grade",
         [&] { test::waitFor(db->remove(QStringLiteral("DELETE FROM grades WHERE id = ?"), idOf("s1", 0))); }, true},
        {"a grade of a pupil not watched",
         [&] {
             // Adds a pupil of the same class and then a grade that is damaged straight away. None
             // of these commits may reach the watch, which covers s1 and s2 only.
             addStudent(QStringLiteral("s3"), QStringLiteral("c1"));
             storeDaily(QStringLiteral("s3"), QStringLiteral("2024-09-02"), QStringLiteral("2"));
             setValue(encryption->deterministicId(
                          RecordIdInput::dailyParticipation(QStringLiteral("s3"), QStringLiteral("2024-09-02"))),
                      QStringLiteral("x:y:z"));
         },
         false},
        {"a new grade", [&] { storeDaily(QStringLiteral("s1"), QStringLiteral("2024-12-24"), QStringLiteral("3")); },
         true},
    };
    for (const Step& step : steps) {
        const qsizetype before = seen.size();
        step.write();
        // The whole read after the write is the yardstick for the list the watch has merged.
        const QStringList whole = texts(test::waitFor(repository->getGradesForStudents(pupils)));
        // For a step without delivery this condition cannot come true, so the wait runs its full
        // time and gives an unwanted list the chance to show up. The result is left unchecked
        // because the two expectations below decide.
        test::waitUntil([&] { return seen.last() == whole && seen.size() > before; }, 1000);
        EXPECT_EQ(seen.size(), before + (step.delivered ? 1 : 0)) << step.name;
        EXPECT_EQ(seen.last(), whole) << step.name;
    }
}

// After a commit the watch reads again only the rows it wrote; the others come from its last list. A
// grade spoilt behind the connection's back (no commit of ours names it) therefore stays as it was
// until a whole read meets it, after an update and after an insert alike.
TEST_F(GradeRepositoryTest, AWatchReadsAgainOnlyTheRowsACommitWrote)
{
    // Rows 0 to 19, so 2024-09-02 to 2024-09-21.
    storeDailies(QStringLiteral("s1"), 20);
    QList<QList<GradeEntity>> seen;
    const Subscription watching =
        repository->watchGradesForStudents({QStringLiteral("s1")}).listen([&](const QList<GradeEntity>& grades) {
            seen.append(grades);
        });
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    const auto idOf = [&](const QString& day) {
        return encryption->deterministicId(RecordIdInput::dailyParticipation(QStringLiteral("s1"), day));
    };
    // Row 5, stored with the value 1 + 5 % 5 = 1, which is what the watch must still show after
    // each step.
    const QString spoilt = idOf(QStringLiteral("2024-09-07"));
    // Goes through a connection of its own to the same file, so db announces no commit and the
    // watch does not learn of the change.
    test::RawDb(mainPath())
        .exec(QStringLiteral("UPDATE grades SET encrypted_value = 'x:y:z' WHERE id = '%1'").arg(spoilt));

    // Here a step carries the number of grades its list must have, the spoilt one included.
    struct Step
    {
        const char* name;
        std::function<void()> write;
        qsizetype grades;
    };
    // Row 2, which goes from 3 to 5; it is looked up at index 2 after the loop.
    const QString changed = idOf(QStringLiteral("2024-09-04"));
    const QList<Step> steps{
        {"an update of another grade",
         [&] {
             test::waitFor(db->update(QStringLiteral("UPDATE grades SET encrypted_value = ? WHERE id = ?"),
                                      *encryption->encryptFieldDouble(5, context(changed, "grades.encrypted_value")),
                                      changed));
         },
         20},
        {"a new grade", [&] { storeDaily(QStringLiteral("s1"), QStringLiteral("2024-12-24"), QStringLiteral("3")); },
         21},
    };
    for (const Step& step : steps) {
        const qsizetype before = seen.size();
        step.write();
        ASSERT_TRUE(test::waitUntil([&] { return seen.size() > before; })) << step.name;
        const QList<GradeEntity>& grades = seen.last();
        EXPECT_EQ(grades.size(), step.grades) << step.name;
        const auto kept =
            std::find_if(grades.cbegin(), grades.cend(), [&](const GradeEntity& grade) { return grade.id == spoilt; });
        // Stops the test if the spoilt grade is gone, since the line below reads through the
        // iterator.
        ASSERT_NE(kept, grades.cend()) << step.name;
        // Its value as stored before it was spoilt.
        EXPECT_EQ(kept->value, Decimal(1)) << step.name;
    }
    // The change from the first step is still there after the second one, so the insert was merged
    // into the latest list and not into the first.
    EXPECT_EQ(seen.last().at(2).value, Decimal(5));
    // A whole read meets the spoilt grade and leaves it out.
    EXPECT_EQ(test::waitFor(repository->getGradesForStudents({QStringLiteral("s1")})).size(), 20);
}

// Work in flight on the worker, a single changed grade read again alone: a listener that left gets
// nothing more, and once the key is revoked no list and no error arrives, whenever the revocation
// falls, and nothing opened stays in the cache.
TEST_F(GradeRepositoryTest, ANarrowedRunInFlightGivesNothingToALeftListenerOrAfterASignOut)
{
    // The list has 400 grades, but each change below touches one, so the worker decodes a single
    // row per run.
    storeDailies(QStringLiteral("s1"), 400);
    const QString changed = encryption->deterministicId(
        RecordIdInput::dailyParticipation(QStringLiteral("s1"), QStringLiteral("2024-09-05")));
    int next = 0;
    // Each call writes another value than the one before: 2, 3, 4, 5, 1 and round again, starting
    // from a stored 4. An equal value would give an equal list, which a watch does not deliver,
    // and the test would then prove nothing.
    const auto changeOne = [&] {
        ++next;
        return db->update(QStringLiteral("UPDATE grades SET encrypted_value = ? WHERE id = ?"),
                          *encryption->encryptFieldDouble(1 + next % 5, context(changed, "grades.encrypted_value")),
                          changed);
    };
    {
        // Every result as an event: a one-row run handed back at once would be delivered inside the
        // commit's announcement, before the listener could leave.
        DbWorker::setHandBackBudget(std::chrono::microseconds(0));
        int lists = 0;
        Subscription watching =
            repository->watchGradesForStudents({QStringLiteral("s1")}).listen([&](const QList<GradeEntity>&) {
                ++lists;
            });
        // The first list has to be in before the listener leaves, so that any further one would
        // raise the count to 2.
        ASSERT_TRUE(test::waitUntil([&] { return lists == 1; }));
        // The listener leaves as the commit is told, right after the database sent the watch's run off:
        // a one-row run is back too soon to leave after the write.
        const QMetaObject::Connection leaving =
            QObject::connect(&db->connection(), &DbConnection::tablesCommitted, [&] { watching.cancel(); });
        test::waitFor(changeOne());
        // The connection has no receiver object that would end it, and its lambda refers to
        // watching, which goes away with this block. The sign-out rounds below commit on the same
        // database and would otherwise call into it.
        QObject::disconnect(leaving);
        // Another trip to the database and a turn of the event loop give a late list its chance to
        // arrive before the count is checked.
        test::waitFor(db->select(QStringLiteral("SELECT 1")));
        QCoreApplication::processEvents();
        // The budget is a static setting and would outlast this block; the rounds below run with
        // the default again.
        DbWorker::setHandBackBudget(DbWorker::kHandBackBudget);
        EXPECT_EQ(lists, 1);
    }
    // The copy of changeOne made for this call still refers to next here, so the values go on
    // changing from round to round.
    expectNothingAfterASignOut(changeOne, 20'000);
}

// Follows one grade all the way: saved through the repository, looked at as raw columns and file
// bytes, then read back by class and by student.
TEST_F(GradeRepositoryTest, AGradeIsStoredEncryptedUnderItsDeterministicIdAndReadBack)
{
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    // The note has blanks at both ends; it is read back without them.
    test::waitFor(repository->addGrade(a1, QStringLiteral("  Vortrag über Vulkane "), QStringLiteral("s1"),
                                       Decimal::parse(u"2.5")));

    const QString id = gradeId(QStringLiteral("s1"), a1);
    EXPECT_EQ(id.size(), 64);
    // addGrade is not told a scale. The marker comes from the class, as the test with setExamScale
    // below shows.
    EXPECT_EQ(column(QStringLiteral("grading_system_id"), id), "noten_1_6");
    // A grade of an assessment has no date of its own. The date in the entity further down is that
    // of the assessment.
    EXPECT_EQ(column(QStringLiteral("date"), id), "NULL");
    // Searches the bytes of the database file for the plain text. The piece of the note looked for
    // is pure ASCII, so the encoding of the "ü" plays no part.
    const QByteArray raw = rawFile();
    EXPECT_FALSE(raw.contains("Vulkane"));
    EXPECT_FALSE(raw.contains("2.5"));

    const QList<GradeEntity> grades = test::waitFor(repository->getGradesForClass(QStringLiteral("c1")));
    ASSERT_EQ(grades.size(), 1);
    EXPECT_EQ(grades.first().id, id);
    EXPECT_EQ(grades.first().value, Decimal::parse(u"2.5"));
    EXPECT_EQ(grades.first().note, QStringLiteral("Vortrag über Vulkane"));
    EXPECT_EQ(grades.first().date, CalendarDay::parse(QStringLiteral("2024-10-07")));
    EXPECT_EQ(grades.first().semester, 1);
    EXPECT_EQ(grades.first().gradingSystemId, QStringLiteral("noten_1_6"));
    // Both ways of reading must give equal entities, not just the same ids.
    EXPECT_EQ(test::waitFor(repository->getGradesForStudents({QStringLiteral("s1")})), grades);
    EXPECT_TRUE(test::waitFor(repository->getGradesForStudents({QStringLiteral("s2")})).isEmpty());
    // No students means no grades, not the grades of everyone.
    EXPECT_TRUE(test::waitFor(repository->getGradesForStudents({})).isEmpty());
}

// A save compares the new input with what is stored and writes only the parts that differ. The
// outbox count shows whether anything was written, the raw cipher texts show which column it was.
TEST_F(GradeRepositoryTest, AnUnchangedSaveWritesNothingAndAChangedScaleOnlyItsMarker)
{
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    test::waitFor(repository->addGrade(a1, QStringLiteral("gut"), QStringLiteral("s1"), Decimal::parse(u"2")));
    const QString id = gradeId(QStringLiteral("s1"), a1);
    const QString value = column(QStringLiteral("encrypted_value"), id);
    const QString note = column(QStringLiteral("encrypted_note"), id);
    const qint64 captured = outboxCount();

    // "gut " is trimmed to "gut" and 2.0 equals 2, so nothing differs from the first save.
    test::waitFor(repository->addGrade(a1, QStringLiteral("gut "), QStringLiteral("s1"), Decimal::parse(u"2.0")));
    EXPECT_EQ(outboxCount(), captured);
    EXPECT_EQ(column(QStringLiteral("encrypted_value"), id), value);

    setExamScale(QStringLiteral("c1"), QStringLiteral("punkte_0_15"));
    // Counted anew after the scale change, so that whatever this change put into the outbox is not
    // taken for the effect of the save.
    const qint64 beforeMarker = outboxCount();
    test::waitFor(repository->addGrade(a1, QStringLiteral("gut"), QStringLiteral("s1"), Decimal::parse(u"2")));
    EXPECT_GT(outboxCount(), beforeMarker);
    EXPECT_EQ(column(QStringLiteral("grading_system_id"), id), "punkte_0_15");
    EXPECT_EQ(column(QStringLiteral("encrypted_value"), id), value);
    EXPECT_EQ(column(QStringLiteral("encrypted_note"), id), note);

    // A save replaces the whole grade: without a note the stored one is cleared instead of kept.
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s1"), Decimal::parse(u"3")));
    EXPECT_NE(column(QStringLiteral("encrypted_value"), id), value);
    EXPECT_EQ(column(QStringLiteral("encrypted_note"), id), "NULL");
}

// A grade needs a value or a note. The blank note is trimmed away, so the first save has neither
// and must leave no row behind.
TEST_F(GradeRepositoryTest, AGradeWithoutValueAndWithABlankNoteIsRefusedByTheStore)
{
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    EXPECT_ANY_THROW(
        test::waitFor(repository->addGrade(a1, QStringLiteral("   "), QStringLiteral("s1"), std::nullopt)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grades")), 0);
    // This one has a valid value, so the refusal is down to the unknown student.
    EXPECT_THROW(test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("ghost"), Decimal(2))),
                 StateError);
}

// Three grades, three states: a1 stays intact, a2 gets a cipher text that belongs to another row,
// a3 one made with another key. Reading skips the last two alike, but saving treats them
// differently: the damaged one is replaced, the one under another key is kept.
TEST_F(GradeRepositoryTest, UnreadableRowsAreSkippedAndADamagedOneHealsAtTheNextSave)
{
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    const QString a2 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-08"));
    const QString a3 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-09"));
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s1"), Decimal(1)));
    test::waitFor(repository->addGrade(a2, std::nullopt, QStringLiteral("s1"), Decimal(2)));
    test::waitFor(repository->addGrade(a3, std::nullopt, QStringLiteral("s1"), Decimal(3)));
    const QString moved = gradeId(QStringLiteral("s1"), a2);
    const QString foreign = gradeId(QStringLiteral("s1"), a3);
    // A cipher text moved to another row does not open there: it is damaged for that row.
    test::waitFor(db->update(QStringLiteral("UPDATE grades SET encrypted_value = ? WHERE id = ?"),
                             column(QStringLiteral("encrypted_value"), gradeId(QStringLiteral("s1"), a1)), moved));
    const DataEncryptionService otherKey(testKey(7));
    // The context is the right one for this row; only the key differs. That is what sets the row
    // apart from a damaged one.
    test::waitFor(db->update(QStringLiteral("UPDATE grades SET encrypted_value = ? WHERE id = ?"),
                             otherKey.encryptField(QStringLiteral("4.0"), context(foreign, "grades.encrypted_value")),
                             foreign));

    // Only the 1 of a1 opens; the other two rows are skipped without failing the read.
    const QList<GradeEntity> readable = test::waitFor(repository->getGradesForClass(QStringLiteral("c1")));
    ASSERT_EQ(readable.size(), 1);
    EXPECT_EQ(readable.first().value, Decimal(1));

    test::waitFor(repository->addGrade(a2, std::nullopt, QStringLiteral("s1"), Decimal(5)));
    try {
        test::waitFor(repository->addGrade(a3, std::nullopt, QStringLiteral("s1"), Decimal(5)));
        // Reached only if the save went through without an error.
        ADD_FAILURE() << "a row under another key was overwritten";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), "Die gespeicherte Note ist mit einem anderen Schlüssel verschlüsselt und wird nicht "
                                   "überschrieben. Sie wird lesbar, sobald dieses Gerät den Schlüssel hat.");
    }
    QList<Decimal> values;
    for (const GradeEntity& grade : test::waitFor(repository->getGradesForClass(QStringLiteral("c1")))) {
        values.append(*grade.value);
    }
    // Only the values count here, not their order. The 5 is the healed a2; had a3 been overwritten
    // as well, there would be a second 5.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (QList<Decimal>{Decimal(1), Decimal(5)}));
}

// Grades go away one by one through the repository and all together with their class, while those
// of another class stay.
TEST_F(GradeRepositoryTest, DeletingTheGradeTheAssessmentOrTheClassRemovesGrades)
{
    addClass(QStringLiteral("c2"), QStringLiteral("noten_1_6"), QStringLiteral("noten_1_6"));
    addStudent(QStringLiteral("t1"), QStringLiteral("c2"));
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    const QString b1 = addAssessment(QStringLiteral("c2"), QStringLiteral("2024-10-07"));
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s1"), Decimal(1)));
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s2"), Decimal(2)));
    test::waitFor(repository->addGrade(b1, std::nullopt, QStringLiteral("t1"), Decimal(3)));

    test::waitFor(repository->deleteAssessmentGrade(a1, QStringLiteral("s2")));
    // The second delete finds no row and has to pass without an error.
    test::waitFor(repository->deleteAssessmentGrade(a1, QStringLiteral("s2")));
    EXPECT_EQ(test::waitFor(repository->getGradesForClass(QStringLiteral("c1"))).size(), 1);
    // A plain statement on the class table, with no call to the repository, so the grades must go
    // as a consequence of the class being deleted.
    test::waitFor(db->remove(QStringLiteral("DELETE FROM school_classes WHERE id = ?"), QStringLiteral("c1")));
    EXPECT_EQ(texts(QStringLiteral("SELECT student_id FROM grades")), QStringList{"t1"});
}

TEST_F(GradeRepositoryTest, WatchedGradesEmitOnChangesAndSkipEqualLists)
{
    QList<QList<GradeEntity>> seen;
    const Subscription empty =
        repository->watchGradesForStudents({}).listen([&](const QList<GradeEntity>& grades) { seen.append(grades); });
    // Checked without waiting: a watch over no students hands out its empty list while listen is
    // still running.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().isEmpty());

    // The empty watch stays open and adds to the same list, so the counts below would also notice
    // if it spoke up again.
    seen.clear();
    const Subscription watch =
        repository->watchGradesForStudents({QStringLiteral("s1")}).listen([&](const QList<GradeEntity>& grades) {
            seen.append(grades);
        });
    test::waitUntil([&] { return seen.size() == 1; });
    // This commit adds no grade, so the list of s1 stays empty and is not delivered a second time.
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s1"), Decimal(2)));
    test::waitUntil([&] { return seen.size() == 2; });
    // A grade of another student re-runs the query; the equal list is not delivered again.
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s2"), Decimal(4)));
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s1"), Decimal(3)));
    test::waitUntil([&] { return seen.size() >= 3; });
    ASSERT_EQ(seen.size(), 3);
    // Had the grade of s2 caused a delivery, the third list would still show the 2.
    EXPECT_EQ(seen.last().first().value, Decimal(3));
}

// A student counts once per day, through a grade with a value or an absence that leaves a mark. On
// Monday that is s1, who has two grades but counts once, and s3, who is excused; s2 has only a
// note and a late entry and does not count.
TEST_F(GradeRepositoryTest, CoverageCountsValuesAndRealAbsencesOfEveryClass)
{
    addClass(QStringLiteral("c2"), QStringLiteral("noten_1_6"), QStringLiteral("noten_1_6"));
    addStudent(QStringLiteral("t1"), QStringLiteral("c2"));
    addStudent(QStringLiteral("s3"), QStringLiteral("c1"));
    const CalendarDay monday = CalendarDay::parse(QStringLiteral("2024-10-07"));
    const QString a1 = addAssessment(QStringLiteral("c1"), QStringLiteral("2024-10-07"));
    test::waitFor(repository->addGrade(a1, std::nullopt, QStringLiteral("s1"), Decimal(2)));
    test::waitFor(repository->addGrade(a1, QStringLiteral("nur Notiz"), QStringLiteral("s2"), std::nullopt));
    storeDaily(QStringLiteral("s1"), QStringLiteral("2024-10-07"), QStringLiteral("1.0"));
    // s2 late (no mark), s3 excused (a mark) on Monday.
    const auto storeStatus = [&](const QString& studentId, const AbsenceType& type) {
        // The id follows from student and day, so there is one status row per student and day.
        const QString id = encryption->deterministicId(RecordIdInput::dailyStatus(studentId, monday.toIso()));
        const db::DailyStudentStatus row{
            id,
            studentId,
            monday,
            encryption->encryptField(type.id(), context(id, "daily_student_statuses.encrypted_absence_type")),
            std::nullopt,
            Instant::now()};
        test::waitFor(insertRow<db::DailyStudentStatusesTable>(*db, row));
    };
    storeStatus(QStringLiteral("s2"), AbsenceRegistry::late());
    storeStatus(QStringLiteral("s3"), AbsenceRegistry::excused());

    std::optional<WeekCoverage> coverage;
    int emissions = 0;
    // Both ends belong to the span, so it runs from Monday to Sunday and includes the Wednesday
    // the assessment moves to.
    const Subscription watch =
        repository->watchCoverage(DaySpan(monday, monday.addDays(6))).listen([&](const WeekCoverage& value) {
            coverage = value;
            ++emissions;
        });
    test::waitUntil([&] { return coverage.has_value(); });
    EXPECT_EQ(coverage->classSize(QStringLiteral("c1")), 3);
    EXPECT_EQ(coverage->classSize(QStringLiteral("c2")), 1);
    EXPECT_EQ(coverage->recordedCount(QStringLiteral("c1"), monday), 2);
    // Two of three students recorded makes c1 started; none of one leaves c2 open.
    EXPECT_EQ(coverage->statusFor(QStringLiteral("c1"), monday, monday), CoverageStatus::started);
    EXPECT_EQ(coverage->statusFor(QStringLiteral("c2"), monday, monday), CoverageStatus::open);

    // Moving the assessment moves its grades' marks to the new day.
    test::waitFor(db->update(QStringLiteral("UPDATE assessments SET date = '2024-10-09' WHERE id = ?"), a1));
    // Only s1 counts on Wednesday, because the grade of s2 there is a note without a value.
    test::waitUntil([&] { return coverage->recordedCount(QStringLiteral("c1"), monday.addDays(2)) == 1; });
    // Monday stays at 2: s1 still has the daily grade, and s3 the excused absence.
    EXPECT_EQ(coverage->recordedCount(QStringLiteral("c1"), monday), 2);
    const int before = emissions;
    // Writes to a table the class sizes depend on without changing any of them, so the coverage is
    // equal and must not be emitted again.
    test::waitFor(db->update(QStringLiteral("UPDATE students SET seat = 'x' WHERE id = 't1'")));
    // The condition is never true, so this waits out its time and lets a surplus emission arrive.
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(emissions, before);
}

// Unlike a grade that does not open, which is left out of its list, a status that cannot be
// understood ends the coverage with an error instead of a count that is silently too low.
TEST_F(GradeRepositoryTest, ACoverageWithAnUnreadableStatusFails)
{
    const CalendarDay monday = CalendarDay::parse(QStringLiteral("2024-10-07"));
    const QString id = encryption->deterministicId(RecordIdInput::dailyStatus(QStringLiteral("s1"), monday.toIso()));
    // "X" is encrypted properly and opens; it fails only because no absence type has this id.
    const db::DailyStudentStatus row{
        id,
        QStringLiteral("s1"),
        monday,
        encryption->encryptField(QStringLiteral("X"), context(id, "daily_student_statuses.encrypted_absence_type")),
        std::nullopt,
        Instant::now()};
    test::waitFor(insertRow<db::DailyStudentStatusesTable>(*db, row));
    QString failure;
    const Subscription watch = repository->watchCoverage(DaySpan(monday, monday))
                                   .listen([](const WeekCoverage&) {},
                                           [&](std::exception_ptr error) {
                                               // An exception_ptr shows its type and message only
                                               // when thrown again. Errors other than AppError are
                                               // not caught here.
                                               try {
                                                   std::rethrow_exception(error);
                                               } catch (const AppError& e) {
                                                   failure = e.message();
                                               }
                                           });
    test::waitUntil([&] { return !failure.isEmpty(); });
    EXPECT_EQ(failure, "Unbekannter AbsenceType: X");
}

}  // namespace
}  // namespace sorvantik
