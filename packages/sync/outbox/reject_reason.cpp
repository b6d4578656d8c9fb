/*
 * Translates the server's reason codes to and from their enum and maps a stored reason text to the
 * cause of a quarantine. A text first goes through the code table, and whatever it does not hold
 * falls back to the one permanent cause, so reading a stored reason never fails.
 */
#include "packages/sync/outbox/reject_reason.h"

namespace sorvantik {

namespace {

// One row for each enumerator; a new reason needs its row here and a larger array size.
constexpr std::array<WireEntry<RejectReason>, 7> kRejectReasonTable{{
    {RejectReason::unknownTable, u"unknown_table", u"unknownTable"},
    {RejectReason::unknownOperation, u"unknown_operation", u"unknownOperation"},
    {RejectReason::emptyPayload, u"empty_payload", u"emptyPayload"},
    {RejectReason::payloadSchema, u"payload_schema", u"payloadSchema"},
    {RejectReason::recordIdMismatch, u"record_id_mismatch", u"recordIdMismatch"},
    {RejectReason::unparseableHlc, u"unparseable_hlc", u"unparseableHlc"},
    {RejectReason::integrityConflict, u"integrity_conflict", u"integrityConflict"},
}};

}  // namespace

QString toString(QuarantineCause /*cause*/)
{
    return QStringLiteral("QuarantineCause.permanentFailure");
}

QString toWire(RejectReason reason)
{
    return QString::fromUtf16(enumEntry(kRejectReasonTable, reason).wire);
}

template<>
std::optional<RejectReason> tryFromWire<RejectReason>(const QString& text)
{
    return enumFromWire(kRejectReasonTable, text);
}

QuarantineCause quarantineCause(RejectReason /*reason*/)
{
    // Every server reason is permanent today; the cause lets a later one be re-armed selectively.
    return QuarantineCause::permanentFailure;
}

QuarantineCause quarantineCauseOf(const std::optional<QString>& reason)
{
    // A missing text and an unknown code both end as none here.
    const auto parsed = reason ? tryFromWire<RejectReason>(*reason) : std::nullopt;
    return parsed ? quarantineCause(*parsed) : QuarantineCause::permanentFailure;
}

}  // namespace sorvantik
