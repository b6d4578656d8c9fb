/*
 * Declares the store for a class's assessments: three writes, a one-time read and a watch, all
 * asynchronous. Rows read from the database become entities in decodeRows with the help of the
 * mapper.
 */
#pragma once

#include "app/features/grades/data/assessment_mapper.h"
#include "app/features/grades/data/class_write_lock.h"
#include "packages/class_register/grades/ports/i_assessment_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// The assessments table: name, type and weight encrypted per field under the row's random id.
// Writes of one class are ordered by a class lock; reads skip undecodable rows.
class AssessmentRepositoryImpl final : public IAssessmentRepository
{
public:
    AssessmentRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    QCoro::Task<void> addAssessment(QString classId, QString name, AssessmentType type, int semester, CalendarDay date,
                                    Decimal weight) override;
    QCoro::Task<void> updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing, QString name,
                                       int semester, AssessmentType type, Decimal weight) override;
    QCoro::Task<void> deleteAssessment(AssessmentEntity existing) override;
    QCoro::Task<QList<AssessmentEntity>> getAssessmentsForClass(QString classId) override;
    Stream<QList<AssessmentEntity>> watchAssessmentsForClass(QString classId) override;

    // A const view, enough to ask whether a class is held; queuing a write takes the shared
    // pointer.
    const ClassWriteLock& classLock() const { return *m_lock; }

private:
    // Static and given the mapper by shared pointer, so a running decode does not need the
    // repository to stay alive.
    static QCoro::Task<QList<AssessmentEntity>> decodeRows(std::shared_ptr<AssessmentMapper> mapper, SqlRows rows);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<AssessmentMapper> m_mapper;
    // Made per repository: only writes that go through this instance wait for each other.
    std::shared_ptr<ClassWriteLock> m_lock = std::make_shared<ClassWriteLock>();
};

}  // namespace sorvantik
