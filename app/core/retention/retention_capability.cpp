/*
 * Builds one retention service and hands it out twice, inside the commands and as the queries, so
 * both act on the same object.
 */
#include "app/core/retention/retention_capability.h"

namespace sorvantik {

RetentionCapability buildRetentionCapability(RetentionServiceParts parts, std::shared_ptr<RetentionSnooze> snooze)
{
    auto service = std::make_shared<RetentionService>(std::move(parts));
    return RetentionCapability{std::make_shared<RetentionCommands>(service, std::move(snooze)), service};
}

}  // namespace sorvantik
