/*
 * Fills a local database with made-up classes, pupils, assessments and grades, in the encrypted
 * form the app stores. fillRealisticAccount opens the database, adds the classes through the
 * repository, and finds the new ones by comparing the class ids before and after. fillClass then
 * writes each new class's rows in one transaction, assessments and pupils ahead of the grades that
 * refer to them. The random draws are seeded by the class's index, so they repeat on each run,
 * while dates and school year follow the current day.
 */
#include "realistic_account.h"

#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/students_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_crypto_context.h"
#include "packages/crypto/record_id_input.h"
#include "tests/support/wait_for.h"

#include <QDate>
#include <QSet>
#include <QStringList>

namespace sorvantik::bench {

namespace {

// fillClass picks from this list and the next with a remainder of 10, so each has to keep at least
// ten names.
const QStringList kFirstNames{QStringLiteral("Anna"),  QStringLiteral("Ben"),    QStringLiteral("Clara"),
                              QStringLiteral("David"), QStringLiteral("Emma"),   QStringLiteral("Finn"),
                              QStringLiteral("Greta"), QStringLiteral("Hannes"), QStringLiteral("Ida"),
                              QStringLiteral("Jonas")};
const QStringList kLastNames{QStringLiteral("Becker"),  QStringLiteral("Fischer"), QStringLiteral("Hoffmann"),
                             QStringLiteral("Koch"),    QStringLiteral("Meyer"),   QStringLiteral("Müller"),
                             QStringLiteral("Schäfer"), QStringLiteral("Schmidt"), QStringLiteral("Wagner"),
                             QStringLiteral("Weber")};
const QStringList kSubjects{QStringLiteral("Mathe"), QStringLiteral("Deutsch"), QStringLiteral("Englisch"),
                            QStringLiteral("Physik")};

// Ties an encrypted value to its record and field. The id has to be the one the row is stored
// under, since a reader builds the context from the row.
FieldCryptoContext field(const QString& id, const char* name)
{
    return FieldCryptoContext{id, FieldId(QString::fromLatin1(name))};
}

QString currentYearLabel()
{
    const QDate today = QDate::currentDate();
    // The school year begins in August: March 2025 belongs to the year that started in 2024,
    // September 2025 to the one that started in 2025.
    return SchoolYearLabel::labelFromStartYear(today.month() >= 8 ? today.year() : today.year() - 1);
}

// The same sequence on every run.
quint32 nextRandom(quint32& state)
{
    // The unsigned arithmetic wraps at 32 bits by design. The lowest bits of such a generator
    // repeat after short periods, so the result drops eight of them before callers take
    // remainders.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Returns the number of grades written. The parameters are references used across suspensions, so
// the caller has to keep them alive until the task ends.
QCoro::Task<int> fillClass(DbScope& scope, const DataEncryptionService& encryption, const QString& classId,
                           int classIndex, const RealisticAccountSize& size)
{
    int grades = 0;
    // Each class starts from another seed, 7919 for index 0 and 15838 for index 1, so the classes
    // differ from each other but not between runs.
    quint32 random = 7919u * quint32(classIndex + 1);
    const CalendarDay today = CalendarDay::fromDate(QDate::currentDate());
    QStringList assessments;
    for (int a = 0; a < size.assessmentsPerClass; ++a) {
        const QString id = QStringLiteral("%1-a%2").arg(classId).arg(a);
        // With 40 assessments, the first 20 get 1 and the others 2 in the field after the type.
        // The dates run in steps of 9 days from 360 days ago to 9 days ago; more than 41
        // assessments would reach past today.
        const db::Assessment row{
            id,
            classId,
            encryption.encryptField(QStringLiteral("Test %1").arg(a + 1), field(id, "assessments.encrypted_name")),
            encryption.encryptField(QStringLiteral("written"), field(id, "assessments.type")),
            a < size.assessmentsPerClass / 2 ? 1 : 2,
            encryption.encryptField(QStringLiteral("1.0"), field(id, "assessments.weight")),
            today.addDays(-360 + a * 9),
            Instant::now()};
        co_await insertRow<db::AssessmentsTable>(scope, row);
        assessments.append(id);
    }
    for (int p = 0; p < size.pupilsPerClass; ++p) {
        const QString studentId = QStringLiteral("%1-s%2").arg(classId).arg(p);
        // Braced initialisation evaluates from left to right, which fixes the first name's draw
        // before the last name's and keeps the sequence repeatable.
        const db::Student student{studentId,
                                  classId,
                                  encryption.encryptField(kFirstNames.at(int(nextRandom(random) % 10)),
                                                          field(studentId, "students.encrypted_first_name")),
                                  encryption.encryptField(kLastNames.at(int(nextRandom(random) % 10)),
                                                          field(studentId, "students.encrypted_last_name")),
                                  std::nullopt,
                                  Instant::now()};
        co_await insertRow<db::StudentsTable>(scope, student);
        for (const QString& assessmentId : std::as_const(assessments)) {
            // The id is derived from pupil and assessment, and it is needed before the grade is
            // built because the encrypted value's context contains it.
            const QString id = encryption.deterministicId(RecordIdInput::gradeAssessment(studentId, assessmentId));
            // A grade for an assessment carries the assessment's id and no day; the daily grades
            // below do the opposite. The values here are whole numbers from 1 to 6, there from 1
            // to 5.
            const db::Grade grade{id,
                                  studentId,
                                  assessmentId,
                                  std::nullopt,
                                  QStringLiteral("noten_1_6"),
                                  encryption.encryptFieldDouble(1.0 + double(nextRandom(random) % 6),
                                                                field(id, "grades.encrypted_value")),
                                  std::nullopt,
                                  Instant::now()};
            co_await insertRow<db::GradesTable>(scope, grade);
            ++grades;
        }
        // Runs from the oldest day up to yesterday; today gets no entry.
        for (int d = size.dailyEntryDays; d > 0; --d) {
            const CalendarDay day = today.addDays(-d);
            // Draws of 0 to 6 keep the day and 7 to 9 skip it. A day ruled out by its weekday uses
            // up no draw, so swapping the two conditions would change all later values.
            if (day.weekday() > 5 || nextRandom(random) % 10 >= 7) {
                continue;
            }
            const QString id = encryption.deterministicId(RecordIdInput::dailyParticipation(studentId, day.toIso()));
            const db::Grade grade{id,
                                  studentId,
                                  std::nullopt,
                                  day,
                                  QStringLiteral("fuenf_stufen"),
                                  encryption.encryptFieldDouble(1.0 + double(nextRandom(random) % 5),
                                                                field(id, "grades.encrypted_value")),
                                  std::nullopt,
                                  Instant::now()};
            co_await insertRow<db::GradesTable>(scope, grade);
            ++grades;
        }
    }
    co_return grades;
}

}  // namespace

RealisticAccountCounts fillRealisticAccount(const QByteArray& dek, RealisticAccountSize size)
{
    DatabaseHealth health;
    ConnectionSlot slot;
    const auto database = std::make_shared<AppDatabase>(slot.connection(), health);
    database->armWrites();
    const auto encryption = std::make_shared<DataEncryptionService>(dek);
    ClassRepositoryImpl classes(database, encryption);
    const QString year = currentYearLabel();
    // Run twice, before and after the classes are added; the difference between the two results is
    // what gets filled.
    const QString classIds = QStringLiteral("SELECT id FROM school_classes ORDER BY id");
    // Classes the account had before keep their pupils and grades as they are.
    QSet<QString> before;
    for (const SqlRow& row : test::waitFor(database->select(classIds))) {
        before.insert(std::get<QString>(row.at(0)));
    }
    RealisticAccountCounts counts;
    for (int c = 0; c < size.classes; ++c) {
        // Two classes per grade level: c = 0 gives 5a, c = 1 gives 5b, c = 2 gives 6a and c = 11
        // gives 10b. The subjects repeat every four classes.
        const QString name = QStringLiteral("%1%2").arg(5 + c / 2).arg(QChar(c % 2 == 0 ? u'a' : u'b'));
        test::waitFor(
            classes.addClass(ClassDraft{name, kSubjects.at(c % kSubjects.size()), year, QStringLiteral("noten_1_6"),
                                        QStringLiteral("fuenf_stufen"), std::nullopt}));
    }
    const SqlRows rows = test::waitFor(database->select(classIds));
    for (const SqlRow& row : rows) {
        const QString classId = std::get<QString>(row.at(0));
        if (before.contains(classId)) {
            continue;
        }
        // Counts only new classes, in the order of their ids, which need not be the order they
        // were added in. It also selects the seed in fillClass.
        const int index = counts.classes++;
        // The closure holds its captures by reference and has to outlive the coroutine it starts,
        // so it is a named variable and the transaction is waited for within the same round.
        auto fill = [&](DbScope& scope) -> QCoro::Task<void> {
            counts.grades += co_await fillClass(scope, *encryption, classId, index, size);
        };
        // One transaction per class: its rows are committed together instead of one by one.
        test::waitFor(database->transaction(fill));
        counts.pupils += size.pupilsPerClass;
    }
    // The account is in step with the server: nothing waits to be sent.
    test::waitFor(database->remove(QStringLiteral("DELETE FROM sync_mutations_log")));
    // Closed only after the last write has been waited for, and before the slot gives up the
    // connection.
    test::waitFor(database->close());
    slot.forget();
    return counts;
}

}  // namespace sorvantik::bench
