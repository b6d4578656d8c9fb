#pragma once

#include "app/features/grades/data/cached_decode.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/schema/assessments_table.h"
#include "packages/schema/grades_table.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class DataEncryptionService;

// A stored grade with the row of its assessment (none for a daily grade, or when the join
// found none). Equal when every column of both rows is equal.
struct GradeRowPair
{
    db::Grade grade;
    std::optional<db::Assessment> assessment;

    friend bool operator==(const GradeRowPair&, const GradeRowPair&) = default;
};

using GradeDecodeBatch = DecodeBatch<GradeRowPair>;

// Decodes on whatever thread runs it, with its own encryption service; one result per pair.
QList<RowDecode<GradeEntity>> decodeGradeBatch(GradeDecodeBatch batch);

// Stored grade rows to GradeEntity values, with a cache of decoded rows that is valid while the
// grade row and its assessment row are unchanged.
class GradeMapper
{
public:
    using Runner = std::function<QCoro::Task<QList<RowDecode<GradeEntity>>>(GradeDecodeBatch)>;

    static constexpr qsizetype inlineLimit = 500;

    // Without a runner, large batches are decoded on the caller's event loop too.
    explicit GradeMapper(std::shared_ptr<DataEncryptionService> encryption, Runner runner = {});

    // Throws DecryptFailure, or a StateError/FormatException for a row that breaks the schema.
    static GradeEntity decode(const DataEncryptionService& encryption, const db::Grade& grade,
                              const std::optional<db::Assessment>& assessment);

    // Through the cache; a failure caches nothing.
    GradeEntity fromRow(const db::Grade& grade, const std::optional<db::Assessment>& assessment = std::nullopt);
    // One result per pair, in order. The caller keeps this mapper alive until it completes.
    QCoro::Task<QList<RowDecode<GradeEntity>>> fromRows(QList<GradeRowPair> pairs);

    qsizetype cachedCount() const { return m_cache.size(); }

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
    Runner m_runner;
    RowDecryptCache<GradeRowPair, GradeEntity> m_cache;
};

}  // namespace sorvantik
