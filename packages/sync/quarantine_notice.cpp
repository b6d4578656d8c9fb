/*
 * Turns the quarantine causes into a notice carrying their number, or QuarantineNone without any.
 */
#include "packages/sync/quarantine_notice.h"

namespace sorvantik {

QuarantineNotice deriveQuarantineNotice(const QList<QuarantineCause>& causes)
{
    if (causes.isEmpty()) {
        return QuarantineNone{};
    }
    return QuarantineSyncFailed{causes.size()};
}

}  // namespace sorvantik
