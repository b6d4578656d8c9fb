/*
 * Gives pupil tests a repository over the base fixture's database and encryption, plus two classes
 * to move pupils between. Its helpers read back either decoded pupils through the repository or
 * raw column text through SQL.
 */
#pragma once

#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "app/features/students/data/student_repository_impl.h"
#include "tests/support/wait_until.h"

namespace sorvantik::test {

// The class storage fixture (real schema, real encryption) with two classes and the pupil
// repository over them.
class StudentStorageTest : public ClassStorageTest
{
protected:
    // The base must run first: the repository takes db and encryption from it.
    void SetUp() override
    {
        ClassStorageTest::SetUp();
        students = std::make_shared<StudentRepositoryImpl>(db, encryption);
        classA = addClass(QStringLiteral("5a")).id;
        classB = addClass(QStringLiteral("6b")).id;
    }

    // Keeps the repository's order, so tests can check sorting; an entry reads "Roth,Jana".
    QStringList namesOf(const QString& classId)
    {
        QStringList names;
        for (const StudentEntity& student : sorvantik::test::waitFor(students->getStudentsForClass(classId))) {
            names.append(student.lastName + u',' + student.firstName);
        }
        return names;
    }

    // A missing pupil is a non-fatal failure: the test runs on with a default entity.
    StudentEntity studentOf(const QString& classId, const QString& id)
    {
        for (const StudentEntity& student : sorvantik::test::waitFor(students->getStudentsForClass(classId))) {
            if (student.id == id) {
                return student;
            }
        }
        ADD_FAILURE() << "pupil missing: " << id.toStdString();
        return {};
    }

    // The column name is joined into the SQL because placeholders bind values only; no matching
    // row gives a null string.
    QString column(const QString& name, const QString& id)
    {
        const QStringList values =
            texts(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM students WHERE id = ?"), {id});
        return values.isEmpty() ? QString() : values.first();
    }

    std::shared_ptr<StudentRepositoryImpl> students;
    QString classA;
    QString classB;
};

}  // namespace sorvantik::test
