/*
 * Reduces the list of quarantine causes to a banner state; only its length matters.
 */
#include "packages/sync/outbox/quarantine_notice.h"

namespace sorvantik {

QuarantineNotice QuarantineNotice::derive(const QList<QuarantineCause>& causes)
{
    if (causes.isEmpty()) {
        return {QuarantineNone{}};
    }
    return {QuarantineSyncFailed{causes.size()}};
}

}  // namespace sorvantik
