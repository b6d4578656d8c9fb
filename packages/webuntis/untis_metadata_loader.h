#pragma once

#include "packages/core/time/clock.h"
#include "packages/webuntis/ports/i_untis_metadata_source.h"
#include "packages/webuntis/mapping/web_untis_metadata.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// Gathers the school's metadata for the gateway's fetchMetadata.
class UntisMetadataLoader
{
public:
    // The time grid first: its failure fails the call. Then classes, subjects and rooms, each on
    // its own: a failed list is logged as a warning and keeps the names read before the failure.
    // source and clock must outlive the task.
    static QCoro::Task<WebUntisMetadata> fetchMetadata(IUntisMetadataSource& source, QString server, QString school,
                                                       std::optional<qint64> schoolyearId, const Clock& clock);
};

}  // namespace sorvantik
