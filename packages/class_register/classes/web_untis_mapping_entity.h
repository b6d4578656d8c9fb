#pragma once

#include <QString>

namespace sorvantik {

// The link of a class to one WebUntis course (class and subject).
struct WebUntisMappingEntity
{
    // Deterministic from the class and both WebUntis ids, so one link made on two devices is
    // one record.
    QString id;
    QString classId;
    int untisClassId = 0;
    int untisSubjectId = 0;
    // The class's main link.
    bool isPrimary = false;

    friend bool operator==(const WebUntisMappingEntity&, const WebUntisMappingEntity&) = default;
};

}  // namespace sorvantik
