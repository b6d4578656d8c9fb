#pragma once

#include "packages/class_register/grades/assessment_entity.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/grades/grade_override_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/class_register/students/student_event_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;
class FieldDecryptor;

// What a class's workbook is made of, as stored at one moment.
struct ClassExportData
{
    QList<StudentEntity> students;
    QList<GradeEntity> grades;
    QList<GradeOverrideEntity> overrides;
    QList<AssessmentEntity> assessments;
    QList<DailyStudentStatusEntity> statuses;
    QList<StudentEventEntity> events;
};

// Reads the six lists of a class in one job on the database worker, so that no write lands
// between them (a pupil's grades never come from after the pupil list). Rows follow the
// repositories' rules: unreadable pupils, grades and overrides are skipped and reported, an
// unreadable status, marker or assessment fails the read.
class ClassExportReader
{
public:
    // Without a decryptor the reader keeps one of its own over the service's key.
    ClassExportReader(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption,
                      std::shared_ptr<FieldDecryptor> decryptor);

    QCoro::Task<ClassExportData> read(QString classId) const;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<FieldDecryptor> m_decryptor;
};

}  // namespace sorvantik
