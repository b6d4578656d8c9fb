/*
 * Drives the daily entry repository with changes to one student's day and checks what lands in the
 * grades, student events and daily status tables. A change is a function from the current entry to
 * a new one; mutate loads the day, runs the function and stores the result. The tests then look at
 * the day again, as an entry or as raw column texts, and compare ids, ciphers, timestamps and the
 * outbox count. Together they pin down when a row is written, left alone, deleted, healed or
 * refused.
 */
#include "app/features/grades/data/daily_entry_repository_impl.h"
#include "app/features/grades/tests/grades_database_fixture.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/app_error.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/student_events_table.h"

namespace sorvantik {
namespace {

class DailyEntryRepositoryTest : public test::GradesDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the repository is built from the db and
        // encryption members it provides.
        GradesDatabaseTest::SetUp();
        repository = std::make_unique<DailyEntryRepositoryImpl>(db, encryption);
    }

    // Applies the change to s1's day and returns the entry the change saw.
    DailyEntry change(std::function<DailyEntry(const DailyEntry&)> step)
    {
        // Filled from inside the step, since the entry is known only while mutate runs. The
        // dereference below relies on mutate having called the step; if mutate fails, waitFor
        // throws and the return is not reached.
        std::optional<DailyEntry> seen;
        // The lambda refers to locals of this function, so the wait for the task must stay:
        // returning earlier would leave it with dangling references.
        test::waitFor(repository->mutate(QStringLiteral("s1"), day, [&](const DailyEntry& current) {
            seen = current;
            return step(current);
        }));
        return *seen;
    }
    // Reads the day by running a change that returns its input. This takes the write path, so it
    // is not a pure read: on a damaged status row it also deletes that row, which the test for
    // damaged rows relies on.
    DailyEntry current()
    {
        return change([](const DailyEntry& entry) { return entry; });
    }

    // The id is computed from student and day, so a test can name the expected row without asking
    // the repository for it.
    QString participationId() const
    {
        return encryption->deterministicId(RecordIdInput::dailyParticipation(QStringLiteral("s1"), day.toIso()));
    }
    QString statusId() const
    {
        return encryption->deterministicId(RecordIdInput::dailyStatus(QStringLiteral("s1"), day.toIso()));
    }
    QString gradeColumn(const QString& column)
    {
        // The column name is pasted into the SQL text, so pass only literal names. Without WHERE
        // or ORDER BY the first row is meaningful only while the table holds at most one. The
        // fallback text differs from "NULL", which stands for an existing row with an empty
        // column.
        const QStringList values = texts(QStringLiteral("SELECT %1 FROM grades").arg(column));
        return values.isEmpty() ? QStringLiteral("<keine Zeile>") : values.first();
    }
    QString statusColumn(const QString& column)
    {
        const QStringList values = texts(QStringLiteral("SELECT %1 FROM daily_student_statuses").arg(column));
        return values.isEmpty() ? QStringLiteral("<keine Zeile>") : values.first();
    }

    const CalendarDay day = CalendarDay::parse(QStringLiteral("2024-10-07"));
    std::unique_ptr<DailyEntryRepositoryImpl> repository;
};

const StudentEventType& homework()
{
    return StudentEventRegistry::homeworkMissing();
}

TEST_F(DailyEntryRepositoryTest, TheDayIsStoredEncryptedInThreeTablesAndReadBack)
{
    // toggleMarker and withAbsence return a pair whose first part is the new entry, hence the
    // .first between the chained calls.
    change([](const DailyEntry& entry) {
        return entry.withParticipation(QStringLiteral("Sehr engagiert"), Decimal::parse(u"1.5"))
            .toggleMarker(homework())
            .first.withAbsence(AbsenceRegistry::late(), true, 12.0)
            .first;
    });
    const DailyEntry stored = current();
    // Being late leaves the value, note and marker in place, unlike the excused absence tested
    // further down, which removes them.
    EXPECT_EQ(stored, DailyEntry(QStringLiteral("s1"), day, Decimal::parse(u"1.5"), QStringLiteral("Sehr engagiert"),
                                 {homework()}, AbsenceRegistry::late(), 12.0));
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM grades")), QStringList{participationId()});
    // The change names no grading system; the repository fills in the participation scale of the
    // student's class.
    EXPECT_EQ(texts(QStringLiteral("SELECT grading_system_id FROM grades")), QStringList{"fuenf_stufen"});
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM daily_student_statuses")), QStringList{statusId()});
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM student_events")),
              QStringList{encryption->deterministicId(
                  RecordIdInput::studentEvent(QStringLiteral("s1"), day.toIso(), QStringLiteral("homework_missing")))});
    // One time for all three tables.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT updated_at) FROM (SELECT updated_at FROM grades UNION ALL "
                                   "SELECT updated_at FROM student_events UNION ALL SELECT updated_at FROM "
                                   "daily_student_statuses)")),
              1);
    // Looks for the plain note, value and minutes in the bytes of the database file, so a column
    // stored without encryption would show up here.
    const QByteArray raw = rawFile();
    EXPECT_FALSE(raw.contains("engagiert"));
    EXPECT_FALSE(raw.contains("1.5"));
    EXPECT_FALSE(raw.contains("12.0"));
}

TEST_F(DailyEntryRepositoryTest, AnUnchangedDayWritesNothing)
{
    // First write, with no note and the value 2; the three figures taken next are the baseline for
    // the second one.
    change([](const DailyEntry& entry) { return entry.withParticipation(std::nullopt, Decimal(2)); });
    const qint64 captured = outboxCount();
    const QString updated = gradeColumn(QStringLiteral("updated_at"));
    const QString cipher = gradeColumn(QStringLiteral("encrypted_value"));
    // A note of two blanks counts as no note and 2.0 equals 2, so this entry equals the stored one
    // and nothing may be written.
    change(
        [](const DailyEntry& entry) { return entry.withParticipation(QStringLiteral("  "), Decimal::parse(u"2.0")); });
    EXPECT_EQ(outboxCount(), captured);
    // An unneeded rewrite would show here even though the value is the same, because encrypting
    // again gives a different cipher text.
    EXPECT_EQ(gradeColumn(QStringLiteral("encrypted_value")), cipher);
    EXPECT_EQ(gradeColumn(QStringLiteral("updated_at")), updated);
}

TEST_F(DailyEntryRepositoryTest, ParticipationRowsFollowValueAndNote)
{
    change([](const DailyEntry& entry) { return entry.withParticipation(QStringLiteral("Notiz"), Decimal(2)); });
    const QString noteCipher = gradeColumn(QStringLiteral("encrypted_note"));

    // Only the note: the scale marker stays although the class changed its participation scale.
    setParticipationScale(QStringLiteral("c1"), QStringLiteral("noten_1_6"));
    // withNote leaves the value alone, so the row is rewritten for the note while its number still
    // belongs to the old scale. Moving the marker here would reinterpret a grade nobody changed.
    change([](const DailyEntry& entry) { return entry.withNote(QStringLiteral("Andere Notiz")); });
    EXPECT_EQ(gradeColumn(QStringLiteral("grading_system_id")), "fuenf_stufen");
    // The value: the marker follows the class.
    change([](const DailyEntry& entry) { return entry.withParticipation(QStringLiteral("Andere Notiz"), Decimal(3)); });
    EXPECT_EQ(gradeColumn(QStringLiteral("grading_system_id")), "noten_1_6");

    // Clearing the value keeps the row with its note; clearing both deletes it.
    change(
        [](const DailyEntry& entry) { return entry.withParticipation(QStringLiteral("Andere Notiz"), std::nullopt); });
    // "NULL" also proves that the row still exists, since a missing row would give the fallback
    // text. The next check needs this, because the fallback would differ from the old cipher too.
    EXPECT_EQ(gradeColumn(QStringLiteral("encrypted_value")), "NULL");
    EXPECT_NE(gradeColumn(QStringLiteral("encrypted_note")), noteCipher);
    change([](const DailyEntry& entry) { return entry.withoutParticipation(); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grades")), 0);
}

TEST_F(DailyEntryRepositoryTest, AnExcusedAbsenceReplacesValueAndMarkersInOneTransaction)
{
    // Puts one row each into grades and student_events, so the zero counts below show a deletion
    // and not tables that were empty from the start.
    change([](const DailyEntry& entry) {
        return entry.withParticipation(std::nullopt, Decimal(2)).toggleMarker(homework()).first;
    });
    change([](const DailyEntry& entry) {
        return entry.withAbsence(AbsenceRegistry::excused(), true, std::nullopt).first;
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM grades")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM student_events")), 0);
    EXPECT_EQ(current().absence(), AbsenceRegistry::excused());

    // A failing change leaves every table as it was.
    const qint64 captured = outboxCount();
    EXPECT_THROW(test::waitFor(repository->mutate(QStringLiteral("s1"), day,
                                                  [](const DailyEntry& entry) -> DailyEntry {
                                                      (void)entry;
                                                      // The step fails before it returns an entry, so
                                                      // mutate has nothing to store. The error must reach
                                                      // the caller with its type intact.
                                                      throw StateError(QStringLiteral("nein"));
                                                  })),
                 StateError);
    EXPECT_EQ(outboxCount(), captured);
    // Only the status row is left at this point; an entry without content deletes it instead of
    // keeping an empty row.
    change([](const DailyEntry& entry) { return entry.cleared(); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM daily_student_statuses")), 0);
}

TEST_F(DailyEntryRepositoryTest, LateMinutesRewriteBothStatusCiphersAndMarkersKeepTheirIds)
{
    change([](const DailyEntry& entry) { return entry.withAbsence(AbsenceRegistry::late(), true, 5.0).first; });
    const QString typeCipher = statusColumn(QStringLiteral("encrypted_absence_type"));
    // Only the minutes change, from 5 to 15, yet the cipher of the unchanged type must be new as
    // well: the status row is rewritten as a whole.
    change([](const DailyEntry& entry) { return entry.withAbsence(AbsenceRegistry::late(), true, 15.0).first; });
    EXPECT_NE(statusColumn(QStringLiteral("encrypted_absence_type")), typeCipher);
    EXPECT_EQ(current().lateMinutes(), 15.0);
    change([](const DailyEntry& entry) { return entry.withoutAbsence(); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM daily_student_statuses")), 0);

    change([](const DailyEntry& entry) { return entry.toggleMarker(homework()).first; });
    const QStringList first = texts(QStringLiteral("SELECT id FROM student_events"));
    // The second toggle removes the marker and deletes its row. The third inserts it again under
    // the same id, because the id is derived from student, day and event type and not drawn at
    // random.
    change([](const DailyEntry& entry) { return entry.toggleMarker(homework()).first; });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM student_events")), 0);
    change([](const DailyEntry& entry) { return entry.toggleMarker(homework()).first; });
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM student_events")), first);
}

TEST_F(DailyEntryRepositoryTest, DamagedRowsHealAtTheNextWriteAndForeignOnesAreRefused)
{
    change([](const DailyEntry& entry) {
        return entry.withParticipation(std::nullopt, Decimal(2)).withAbsence(AbsenceRegistry::late(), true, 3.0).first;
    });
    // Damaged: cipher texts of another row and column.
    const QString lateCipher = statusColumn(QStringLiteral("encrypted_late_minutes"));
    test::waitFor(db->update(QStringLiteral("UPDATE grades SET encrypted_value = ?"), lateCipher));
    test::waitFor(
        db->update(QStringLiteral("UPDATE daily_student_statuses SET encrypted_absence_type = ?"), lateCipher));

    // Unreadable fields count as empty, so the day reads as blank instead of failing.
    EXPECT_EQ(current(), DailyEntry(QStringLiteral("s1"), day));
    // The damaged status went with that write; the participation heals when it is written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM daily_student_statuses")), 0);
    change([](const DailyEntry& entry) { return entry.withParticipation(std::nullopt, Decimal(4)); });
    EXPECT_EQ(current().value(), Decimal(4));
    EXPECT_EQ(texts(QStringLiteral("SELECT id FROM grades")), QStringList{participationId()});

    // Here the row id and column match and only the key differs. Such a value may still be
    // readable elsewhere, so it is refused instead of being healed like damage.
    const DataEncryptionService otherKey(testKey(9));
    test::waitFor(
        db->update(QStringLiteral("UPDATE grades SET encrypted_value = ?"),
                   otherKey.encryptField(QStringLiteral("1.0"), context(participationId(), "grades.encrypted_value"))));
    try {
        change([](const DailyEntry& entry) { return entry.withParticipation(std::nullopt, Decimal(5)); });
        // Reached only if the change went through; without this line a missing exception would let
        // the test pass.
        ADD_FAILURE() << "a participation under another key was overwritten";
    } catch (const StateError& error) {
        EXPECT_TRUE(
            error.message().startsWith(QStringLiteral("Die gespeicherte Mitarbeitsnote dieses Tages ist mit einem "
                                                      "anderen Schlüssel verschlüsselt")))
            << error.message().toStdString();
    }
    // Markers of that day can still be set.
    change([](const DailyEntry& entry) { return entry.toggleMarker(homework()).first; });
    // The refusal covers writes to the participation only: this change leaves the value and note
    // untouched, so the foreign row does not block it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM student_events")), 1);
}

}  // namespace
}  // namespace sorvantik
