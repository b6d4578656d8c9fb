#pragma once

#include "packages/core/time/calendar_day.h"
#include "packages/core/local_prefs_store.h"

#include <QCoroTask>

#include <memory>

namespace sorvantik {

// The device-local snooze of the retention question ("retention_snooze_until").
class RetentionSnooze
{
public:
    static constexpr auto kKey = "retention_snooze_until";
    static constexpr int kDays = 14;

    explicit RetentionSnooze(std::shared_ptr<ILocalPrefsStore> store);

    // True while today lies before the stored day; an absent or unreadable day is no snooze.
    QCoro::Task<bool> isSnoozed(CalendarDay today);
    // Silences the question from today to today + 13.
    QCoro::Task<void> snooze(CalendarDay today);
    QCoro::Task<void> clear();

private:
    std::shared_ptr<ILocalPrefsStore> m_store;
};

}  // namespace sorvantik
