#include "app/features/grades/data/grade_mapper.h"

#include "packages/crypto/data_encryption_service.h"

namespace sorvantik {

GradeMapper::GradeMapper(std::shared_ptr<DataEncryptionService> encryption)
    : m_encryption(std::move(encryption))
{
}

GradeEntity GradeMapper::fromRow(const db::Grade& grade, const std::optional<db::Assessment>& assessment)
{
    const GradeRowPair pair{grade, assessment};
    return m_cache.resolve(grade.id, pair, [&] { return decode(*m_encryption, grade, assessment); });
}

}  // namespace sorvantik
