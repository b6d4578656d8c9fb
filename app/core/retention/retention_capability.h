#pragma once

#include "app/core/retention/retention_commands.h"
#include "app/core/retention/retention_service.h"
#include "packages/retention/retention_snooze.h"

#include <memory>

namespace sorvantik {

// The retention service and its commands, made once per session.
struct RetentionCapability
{
    std::shared_ptr<RetentionCommands> commands;
    std::shared_ptr<RetentionService> queries;
};

RetentionCapability buildRetentionCapability(RetentionServiceParts parts, std::shared_ptr<RetentionSnooze> snooze);

}  // namespace sorvantik
