/*
 * Checks the rules for outbox rows the server refuses: how the strike count leads from waiting to
 * quarantine, which reason codes are known, and what notice the quarantined rows give. The reason
 * is carried along as text and does not change the path, and both known and unknown codes lead to
 * the same quarantine cause.
 */
#include "packages/sync/outbox/outbox_state_machine.h"
#include "packages/sync/outbox/quarantine_notice.h"
#include "packages/sync/outbox/reject_reason.h"

#include <gtest/gtest.h>

using namespace sorvantik;
using namespace std::chrono_literals;

TEST(StrikeRules, TwoWaitsThenQuarantine)
{
    const Instant t = Instant::parseIso(QStringLiteral("2024-05-01T10:00:00Z"));
    const QString reason = QStringLiteral("payload_schema");
    // The first argument is the number of strikes before this refusal. The first refusal waits 300
    // seconds (5 minutes), the second 1800 (30 minutes), counted from the given time; from the
    // third on there is no next attempt.
    EXPECT_EQ(transitionOnReject(0, t, reason), (OutboxTransition{OutboxStatus::failed, 1, t.plus(300s), reason}));
    EXPECT_EQ(transitionOnReject(1, t, reason), (OutboxTransition{OutboxStatus::failed, 2, t.plus(1800s), reason}));
    EXPECT_EQ(transitionOnReject(2, t, reason), (OutboxTransition{OutboxStatus::quarantined, 3, std::nullopt, reason}));
    // A count already past the limit still goes up, from 7 to 8, and the row stays in quarantine.
    EXPECT_EQ(transitionOnReject(7, t, QStringLiteral("row_unreadable")),
              (OutboxTransition{OutboxStatus::quarantined, 8, std::nullopt, QStringLiteral("row_unreadable")}));
    EXPECT_EQ(toString(OutboxStatus::quarantined), QStringLiteral("OutboxStatus.quarantined"));
}

TEST(StrikeRules, ReasonCodesAreComparedExactly)
{
    const std::pair<const char*, RejectReason> known[] = {
        {"unknown_table", RejectReason::unknownTable},           {"unknown_operation", RejectReason::unknownOperation},
        {"empty_payload", RejectReason::emptyPayload},           {"payload_schema", RejectReason::payloadSchema},
        {"record_id_mismatch", RejectReason::recordIdMismatch},  {"unparseable_hlc", RejectReason::unparseableHlc},
        {"integrity_conflict", RejectReason::integrityConflict},
    };
    for (const auto& [code, reason] : known) {
        EXPECT_EQ(tryFromWire<RejectReason>(QString::fromLatin1(code)), reason) << code;
        EXPECT_EQ(toWire(reason), QString::fromLatin1(code));
        EXPECT_EQ(quarantineCauseOf(QString::fromLatin1(code)), QuarantineCause::permanentFailure);
    }
    // Case and blanks count, so neither variant of a known code is recognised. The last entry
    // stands for a refusal without a reason.
    for (const std::optional<QString>& unknown :
         {std::optional<QString>(QStringLiteral("UNKNOWN_TABLE")),
          std::optional<QString>(QStringLiteral(" unknown_table")),
          std::optional<QString>(QStringLiteral("payload_too_large")), std::optional<QString>()}) {
        // Only an existing text can be looked up; the cause below must be given without one as
        // well.
        if (unknown) {
            EXPECT_EQ(tryFromWire<RejectReason>(*unknown), std::nullopt);
        }
        EXPECT_EQ(quarantineCauseOf(unknown), QuarantineCause::permanentFailure);
    }
    EXPECT_EQ(toString(QuarantineCause::permanentFailure), QStringLiteral("QuarantineCause.permanentFailure"));
}

TEST(StrikeRules, TheNoticeCountsTheQuarantinedRows)
{
    // No quarantined rows give the separate "none" notice, not a failure notice with a count of 0.
    EXPECT_EQ(QuarantineNotice::derive({}), QuarantineNotice{QuarantineNone{}});
    const auto cause = QuarantineCause::permanentFailure;
    EXPECT_EQ(QuarantineNotice::derive({cause, cause, cause}), QuarantineNotice{QuarantineSyncFailed{3}});
}
