#pragma once

#include "packages/access/access_status.h"
#include "packages/core/async/async_value.h"
#include "packages/sync/outbox/quarantine_notice.h"

#include <QString>

#include <optional>

namespace sorvantik {

class Ref;

enum class AccessBarTone { error, warning, info };
enum class AccessBarAction { none, consentZustimmen, consentVerstanden, retry };

// What the account banner shows: the icon's glyph, the text, the colours and the button.
struct AccessBarData
{
    QString icon;
    QString text;
    AccessBarTone tone = AccessBarTone::info;
    AccessBarAction action = AccessBarAction::none;

    friend bool operator==(const AccessBarData&, const AccessBarData&) = default;
};

// The first rule that matches: a scheduled deletion, a pending consent, quarantined changes, an
// updated privacy notice. `quarantine` is the notice's last value, none before there is one.
std::optional<AccessBarData> accessBarDataFor(const AccessStatus& status, const QuarantineNotice* quarantine);

// The same over the watched status and quarantine notice.
std::optional<AccessBarData> accessBarData(Ref& ref);

}  // namespace sorvantik
