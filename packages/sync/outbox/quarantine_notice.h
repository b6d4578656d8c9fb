#pragma once

#include "packages/sync/outbox/reject_reason.h"

#include <QList>

#include <cstdint>
#include <variant>

namespace sorvantik {

struct QuarantineNone
{
    friend bool operator==(const QuarantineNone&, const QuarantineNone&) = default;
};

// `count` outbox rows are quarantined.
struct QuarantineSyncFailed
{
    int64_t count = 0;

    friend bool operator==(const QuarantineSyncFailed&, const QuarantineSyncFailed&) = default;
};

// What the account banner tells about quarantined changes.
struct QuarantineNotice
{
    std::variant<QuarantineNone, QuarantineSyncFailed> state;

    // One cause per quarantined row: none for an empty list, else the number of rows.
    static QuarantineNotice derive(const QList<QuarantineCause>& causes);

    friend bool operator==(const QuarantineNotice&, const QuarantineNotice&) = default;
};

}  // namespace sorvantik
