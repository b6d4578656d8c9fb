#pragma once

#include "packages/core/time/clock.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"
#include "packages/webuntis/mapping/mapped_untis_timetable.h"
#include "packages/webuntis/mapping/web_untis_metadata.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace sorvantik {

class WebUntisMapper
{
public:
    // The periods of one "getTimetable" answer as lessons, with findings for what was not taken
    // over cleanly. A missing member never fails; one of the wrong kind fails the whole call with
    // FormatException. The clock is read once: every lesson of a call has the same updatedAt.
    static MappedUntisTimetable map(const nlohmann::ordered_json& periods, const TimegridUnitList& timegridUnits,
                                    const UntisNames& classNames, const UntisNames& subjectNames,
                                    const UntisNames& roomNames, const DataEncryptionService& encryption,
                                    const std::optional<QString>& personId, const Clock& clock);
};

}  // namespace sorvantik
