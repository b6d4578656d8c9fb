/*
 * Seeds the class and students that grade tests build on, and lets a test add more rows or switch
 * a class's scales later. Encrypted columns are filled under a context made of the row's id and
 * the table and column name, so a reader has to use the same pair. Each write goes through waitFor
 * before the helper returns.
 */
#pragma once

#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/students_table.h"
#include "tests/support/wait_until.h"

namespace sorvantik::test {

// The main database with the full schema and foreign keys on, a fixed test key, and a class "c1"
// (exam scale noten_1_6, participation scale fuenf_stufen) with students s1 and s2.
class GradesDatabaseTest : public EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the helpers below use the inherited db and
        // encryption. The class is added before its students, since their rows refer to "c1" and
        // foreign keys are on.
        EncryptedDatabaseTest::SetUp();
        addClass(QStringLiteral("c1"), QStringLiteral("noten_1_6"), QStringLiteral("fuenf_stufen"));
        addStudent(QStringLiteral("s1"), QStringLiteral("c1"));
        addStudent(QStringLiteral("s2"), QStringLiteral("c1"));
    }

    void addClass(const QString& id, const QString& exam, const QString& participation)
    {
        // The row is filled by position. Each encrypted field names its own column in the context,
        // even where two fields come from similar texts.
        const db::SchoolClass row{
            id,
            encryption->encryptField(QStringLiteral("Klasse ") + id, context(id, "school_classes.encrypted_name")),
            std::nullopt,
            QStringLiteral("24/25"),
            50,
            50,
            50,
            encryption->encryptField(exam, context(id, "school_classes.exam_grading_system")),
            encryption->encryptField(participation, context(id, "school_classes.participation_system")),
            std::nullopt,
            std::nullopt,
            Instant::now()};
        sorvantik::test::waitFor(insertRow<db::SchoolClassesTable>(*db, row));
    }

    // Changes the class's exam scale as the class repository would store it.
    void setExamScale(const QString& classId, const QString& exam)
    {
        // The context repeats the one addClass used for this column, so the new scale is read the
        // same way as the first. An id without a row matches nothing and changes nothing.
        sorvantik::test::waitFor(db->update(
            QStringLiteral("UPDATE school_classes SET exam_grading_system = ? WHERE id = ?"),
            encryption->encryptField(exam, context(classId, "school_classes.exam_grading_system")), classId));
    }
    void setParticipationScale(const QString& classId, const QString& participation)
    {
        sorvantik::test::waitFor(db->update(
            QStringLiteral("UPDATE school_classes SET participation_system = ? WHERE id = ?"),
            encryption->encryptField(participation, context(classId, "school_classes.participation_system")), classId));
    }

    // The class must exist already, or the foreign key rejects the row.
    void addStudent(const QString& id, const QString& classId)
    {
        const db::Student row{
            id,
            classId,
            encryption->encryptField(QStringLiteral("Vorname"), context(id, "students.encrypted_first_name")),
            encryption->encryptField(QStringLiteral("Nachname"), context(id, "students.encrypted_last_name")),
            std::nullopt,
            Instant::now()};
        sorvantik::test::waitFor(insertRow<db::StudentsTable>(*db, row));
    }
};

}  // namespace sorvantik::test
