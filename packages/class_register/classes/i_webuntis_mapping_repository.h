#pragma once

#include "packages/class_register/classes/web_untis_mapping_entity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// Storage of the links between classes and WebUntis courses.
class IWebUntisMappingRepository
{
public:
    virtual ~IWebUntisMappingRepository() = default;

    virtual QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForSchoolYear(QString schoolYear) = 0;
    virtual QCoro::Task<QList<WebUntisMappingEntity>> getMappingsForClass(QString classId) = 0;
    // Inserts the link, or only updates its primary flag when the link exists.
    virtual QCoro::Task<> addWebUntisMapping(QString classId, int untisClassId, int untisSubjectId, bool isPrimary) = 0;
};

}  // namespace sorvantik
