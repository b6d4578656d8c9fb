#pragma once

#include "app/features/grades/data/cached_decode.h"
#include "packages/class_register/grades/assessment_entity.h"
#include "packages/schema/assessments_table.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace sorvantik {

class DataEncryptionService;

using AssessmentDecodeBatch = DecodeBatch<db::Assessment>;

QList<RowDecode<AssessmentEntity>> decodeAssessmentBatch(AssessmentDecodeBatch batch);

// Stored assessment rows to AssessmentEntity values, cached while the row is unchanged.
class AssessmentMapper
{
public:
    using Runner = std::function<QCoro::Task<QList<RowDecode<AssessmentEntity>>>(AssessmentDecodeBatch)>;

    static constexpr qsizetype inlineLimit = 500;

    AssessmentMapper(std::shared_ptr<DataEncryptionService> encryption, Runner runner);

    static AssessmentEntity decode(const DataEncryptionService& encryption, const db::Assessment& row);
    // One result per row, in order. The caller keeps this mapper alive until it completes.
    QCoro::Task<QList<RowDecode<AssessmentEntity>>> fromRows(QList<db::Assessment> rows);

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
    Runner m_runner;
    RowDecryptCache<db::Assessment, AssessmentEntity> m_cache;
};

}  // namespace sorvantik
