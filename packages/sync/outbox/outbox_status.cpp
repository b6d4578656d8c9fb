/*
 * Gives each outbox status its qualified display name; the empty text at the end answers a value
 * outside the enumerators.
 */
#include "packages/sync/outbox/outbox_status.h"

namespace sorvantik {

QString toString(OutboxStatus status)
{
    switch (status) {
    case OutboxStatus::pending:
        return QStringLiteral("OutboxStatus.pending");
    case OutboxStatus::failed:
        return QStringLiteral("OutboxStatus.failed");
    case OutboxStatus::quarantined:
        return QStringLiteral("OutboxStatus.quarantined");
    }
    return {};
}

}  // namespace sorvantik
