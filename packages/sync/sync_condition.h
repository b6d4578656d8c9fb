#pragma once

#include "packages/observability/condition.h"

namespace sorvantik {

// Conditions of the engine, reported through AppLogger::condition under the family "SyncCondition".
enum class SyncCondition {
    mutationExceedsBudget,
    mutationQuarantined,
    pushBodyLimitBelowContract,
    unknownTable,
    unreadableRowsQuarantined,
};

// SyncCondition.<name>
Condition toCondition(SyncCondition condition);

}  // namespace sorvantik
