/*
 * Gives the class storage tests three repositories over one shared database and encryption object,
 * so that what one writes the others can read. Classes are added through the repository and
 * therefore come with their seeded elements, whereas students are inserted with plain SQL and
 * encrypted here. The base SetUp has to run first, because the repositories are built from its db
 * and encryption.
 */
#pragma once

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/features/classes/data/checklist_repository_impl.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "app/features/classes/data/room_element_repository_impl.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QUuid>

namespace sorvantik::test {

// The main database with the full schema and foreign keys on, real field encryption under the
// fixed test key, and the three repositories over it.
class ClassStorageTest : public EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        classes = std::make_shared<ClassRepositoryImpl>(db, encryption);
        checklists = std::make_shared<ChecklistRepositoryImpl>(db, encryption);
        elements = std::make_shared<RoomElementRepositoryImpl>(db, encryption);
    }

    // Adds a class through the repository and returns it as stored.
    SchoolClassEntity addClass(const QString& name, const QString& year = QStringLiteral("24/25"),
                               std::optional<QString> subject = std::nullopt)
    {
        // The new row is found by comparing ids before and after. A lookup by name would not work:
        // names are stored encrypted, and tests add several classes with the same name.
        const QStringList before = texts(QStringLiteral("SELECT id FROM school_classes"));
        sorvantik::test::waitFor(classes->addClass(ClassDraft{name, subject, year, QStringLiteral("noten_1_6"),
                                                              QStringLiteral("fuenf_stufen"), std::nullopt}));
        for (const QString& id : texts(QStringLiteral("SELECT id FROM school_classes"))) {
            if (!before.contains(id)) {
                return sorvantik::test::waitFor(classes->getClass(id));
            }
        }
        // Records the failure without leaving the test, since a fatal assertion cannot be used in
        // a function that returns a value. The caller goes on with an empty entity.
        ADD_FAILURE() << "no class added";
        return {};
    }

    // Inserts a student directly and returns the new id. Without a seat the column is a real NULL,
    // not an encrypted empty text, which the seat checks rely on.
    QString addStudent(const QString& classId, const QString& first, const QString& last,
                       std::optional<XyPos> seat = std::nullopt)
    {
        // The id must exist before any field is encrypted, because it is part of each field's
        // context; the column name is the other part and has to match the one used for reading.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto field = [&](const char* name) { return FieldCryptoContext{id, FieldId(QString::fromLatin1(name))}; };
        sorvantik::test::waitFor(db->insert(
            QStringLiteral("INSERT INTO students (id, class_id, encrypted_first_name, encrypted_last_name, seat, "
                           "updated_at) VALUES (?, ?, ?, ?, ?, 0)"),
            sqlArgs(id, classId, encryption->encryptField(first, field("students.encrypted_first_name")),
                    encryption->encryptField(last, field("students.encrypted_last_name")),
                    seat ? std::optional<QString>(encryption->encryptField(seat->toWire(), field("students.seat")))
                         : std::nullopt)));
        return id;
    }

    // Call this after setup and right before the operation whose outbox rows are to be counted.
    void clearOutbox() { sorvantik::test::waitFor(db->remove(QStringLiteral("DELETE FROM sync_mutations_log"))); }

    std::shared_ptr<ClassRepositoryImpl> classes;
    std::shared_ptr<ChecklistRepositoryImpl> checklists;
    std::shared_ptr<RoomElementRepositoryImpl> elements;
};

}  // namespace sorvantik::test
