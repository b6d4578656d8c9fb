/*
 * Offers the two reads a retention decision starts from. loadState supplies the stored mode, which
 * findEligible then takes with an instant to work out the scope a purge would remove.
 */
#pragma once

#include "packages/core/time/instant.h"
#include "packages/retention/retention_announcement.h"
#include "packages/retention/retention_mode.h"
#include "packages/retention/retention_scope.h"

#include <QCoroTask>

#include <optional>

namespace sorvantik {

struct RetentionState
{
    std::optional<RetentionAnnouncement> announcement;
    RetentionMode mode;
};

// The retention settings and what a purge would remove.
class IRetentionQueries
{
public:
    virtual ~IRetentionQueries() = default;

    virtual QCoro::Task<RetentionState> loadState() = 0;
    virtual QCoro::Task<RetentionScope> findEligible(RetentionMode mode, Instant now) = 0;
};

}  // namespace sorvantik
