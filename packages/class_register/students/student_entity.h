#pragma once

#include "packages/core/time/instant.h"
#include "packages/core/xy_pos.h"

#include <QString>

#include <optional>

namespace sorvantik {

// One pupil. Deliberately without value equality: two reads of a pupil are two records, and
// callers compare ids.
struct StudentEntity
{
    QString id;
    QString classId;
    QString firstName;
    QString lastName;
    // The desk on the seating-plan canvas; none while the pupil has no seat.
    std::optional<XyPos> seat;
    Instant updatedAt;
};

}  // namespace sorvantik
