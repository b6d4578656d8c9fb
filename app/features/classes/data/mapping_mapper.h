#pragma once

#include "packages/class_register/classes/web_untis_mapping_entity.h"
#include "packages/schema/web_untis_mappings_table.h"

namespace sorvantik {

// WebUntis link rows to records; all columns are in clear.
class MappingMapper
{
public:
    static WebUntisMappingEntity fromRow(const db::WebUntisMapping& row)
    {
        return WebUntisMappingEntity{row.id, row.classId, int(row.untisClassId), int(row.untisSubjectId),
                                     row.isPrimary};
    }
};

}  // namespace sorvantik
