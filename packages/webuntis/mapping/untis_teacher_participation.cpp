/*
 * Writes a teacher element as JSON, leaving out an absent "orgid" instead of writing null.
 */
#include "packages/webuntis/mapping/untis_teacher_participation.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

nlohmann::ordered_json UntisTeacherParticipation::toJson() const
{
    nlohmann::ordered_json json;
    json["id"] = id.toStdString();
    if (orgid) {
        json["orgid"] = orgid->toStdString();
    }
    return json;
}

}  // namespace sorvantik
