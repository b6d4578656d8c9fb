#pragma once

#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/schema/grade_overrides_table.h"

#include <memory>
#include <optional>

namespace sorvantik {

class DataEncryptionService;

// Stored override rows to GradeOverrideEntity values. No cache: overrides are few.
class GradeOverrideMapper
{
public:
    explicit GradeOverrideMapper(std::shared_ptr<DataEncryptionService> encryption);

    // None for an unknown scope or kind and for an empty value; a failed decryption throws.
    std::optional<GradeOverrideEntity> tryFromRow(const db::GradeOverride& row) const;

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
