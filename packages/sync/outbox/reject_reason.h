#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Why a refused mutation ends in quarantine.
enum class QuarantineCause { permanentFailure };

// "QuarantineCause.permanentFailure"
QString toString(QuarantineCause cause);

// The server's reason codes in "rejected_mutations". The device's own codes ("row_unreadable",
// "payload_too_large") are not among them and are treated like any server reason.
enum class RejectReason {
    unknownTable,
    unknownOperation,
    emptyPayload,
    payloadSchema,
    recordIdMismatch,
    unparseableHlc,
    integrityConflict,
};

QString toWire(RejectReason reason);
// The value whose wire code equals the text exactly; none for an unknown code.
template<>
std::optional<RejectReason> tryFromWire<RejectReason>(const QString& text);
QuarantineCause quarantineCause(RejectReason reason);
// The cause of a stored reason text: permanentFailure for no text or any text that is no known code.
QuarantineCause quarantineCauseOf(const std::optional<QString>& reason);

}  // namespace sorvantik
