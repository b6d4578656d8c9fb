#pragma once

#include <QString>

namespace sorvantik {

// The state of an outbox row, stored by its name in sync_mutations_log.status.
enum class OutboxStatus {
    pending,      // due at once
    failed,       // rejected; due again from its retry instant
    quarantined,  // rejected for the third time; sent again only after the teacher's retry
};

// "OutboxStatus.pending"
QString toString(OutboxStatus status);

}  // namespace sorvantik
