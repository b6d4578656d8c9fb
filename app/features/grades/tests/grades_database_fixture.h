#pragma once

#include "app/core/database/tables/school_classes_table.h"
#include "app/core/database/tables/students_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/database_fixture.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_until.h"

#include <QFile>

namespace sorvantik::test {

// The main database with the full schema and foreign keys on, a fixed test key, and a class "c1"
// (exam scale noten_1_6, participation scale fuenf_stufen) with students s1 and s2.
class GradesDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db = std::shared_ptr<AppDatabase>(&mainDatabase(), [](AppDatabase*) {});
        addClass(QStringLiteral("c1"), QStringLiteral("noten_1_6"), QStringLiteral("fuenf_stufen"));
        addStudent(QStringLiteral("s1"), QStringLiteral("c1"));
        addStudent(QStringLiteral("s2"), QStringLiteral("c1"));
    }

    void addClass(const QString& id, const QString& exam, const QString& participation)
    {
        const db::SchoolClass row{id,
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
        sorvantik::test::waitFor(db->update(QStringLiteral("UPDATE school_classes SET exam_grading_system = ? WHERE id = ?"),
                           encryption->encryptField(exam, context(classId, "school_classes.exam_grading_system")),
                           classId));
    }
    void setParticipationScale(const QString& classId, const QString& participation)
    {
        sorvantik::test::waitFor(db->update(QStringLiteral("UPDATE school_classes SET participation_system = ? WHERE id = ?"),
                           encryption->encryptField(participation, context(classId, "school_classes.participation_system")),
                           classId));
    }

    void addStudent(const QString& id, const QString& classId)
    {
        const db::Student row{id,
                              classId,
                              encryption->encryptField(QStringLiteral("Vorname"), context(id, "students.encrypted_first_name")),
                              encryption->encryptField(QStringLiteral("Nachname"), context(id, "students.encrypted_last_name")),
                              std::nullopt,
                              Instant::now()};
        sorvantik::test::waitFor(insertRow<db::StudentsTable>(*db, row));
    }

    static FieldCryptoContext context(const QString& id, const char* field)
    {
        return FieldCryptoContext{id, FieldId(QString::fromLatin1(field))};
    }

    qint64 count(const QString& sql)
    {
        const SqlRows rows = sorvantik::test::waitFor(db->select(sql));
        return rows.first().at(0).index() == 1 ? std::get<qint64>(rows.first().at(0)) : -1;
    }
    QStringList texts(const QString& sql)
    {
        QStringList values;
        for (const SqlRow& row : sorvantik::test::waitFor(db->select(sql))) {
            const SqlValue& value = row.at(0);
            values.append(isNull(value)                                ? QStringLiteral("NULL")
                              : std::holds_alternative<qint64>(value) ? QString::number(std::get<qint64>(value))
                                                                      : std::get<QString>(value));
        }
        return values;
    }
    qint64 outboxCount() { return count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")); }

    // The whole database file as bytes, for looking for clear text.
    QByteArray rawFile()
    {
        sorvantik::test::waitFor(db->execute(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
        QByteArray bytes;
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(mainPath() + suffix);
            if (file.open(QIODevice::ReadOnly)) {
                bytes += file.readAll();
            }
        }
        return bytes;
    }

    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    std::shared_ptr<AppDatabase> db;
};

}  // namespace sorvantik::test
