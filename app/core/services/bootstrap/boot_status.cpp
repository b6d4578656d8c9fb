/*
 * Builds the next boot status by laying the set fields of a change over a copy of the current one,
 * and defines the provider that creates its notifier.
 */
#include "app/core/services/bootstrap/boot_status.h"

namespace sorvantik {

BootStatus BootStatus::copyWith(const BootStatusChange& change) const
{
    BootStatus next = *this;
    if (change.phase) {
        next.phase = *change.phase;
    }
    if (change.rolloverFehlgeschlagen) {
        next.rolloverFehlgeschlagen = *change.rolloverFehlgeschlagen;
    }
    // An empty notice in the change means "keep", so only the flag can remove one; retention
    // follows the same rule.
    if (change.clearNotice) {
        next.rolloverNotice.reset();
    } else if (change.rolloverNotice) {
        next.rolloverNotice = change.rolloverNotice;
    }
    if (change.clearRetention) {
        next.retention.reset();
    } else if (change.retention) {
        next.retention = change.retention;
    }
    return next;
}

const NotifierProvider<BootStatusNotifier> bootStatusProvider(QStringLiteral("bootStatusProvider"),
                                                              [] { return std::make_shared<BootStatusNotifier>(); });

}  // namespace sorvantik
