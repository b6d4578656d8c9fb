/*
 * Keeps the snooze as one ISO day in the preference store and holds no copy, so each check reads
 * the store again.
 */
#include "packages/retention/retention_snooze.h"

namespace sorvantik {

RetentionSnooze::RetentionSnooze(std::shared_ptr<ILocalPrefsStore> store)
    : m_store(std::move(store))
{
}

QCoro::Task<bool> RetentionSnooze::isSnoozed(CalendarDay today)
{
    auto read = m_store->get(QString::fromLatin1(kKey));
    const std::optional<QString> stored = co_await read;
    const std::optional<CalendarDay> until = stored ? CalendarDay::tryParse(*stored) : std::nullopt;
    // The stored day itself is no longer silent: a snooze on 1 March stores 15 March, and 14 March
    // is the last quiet day.
    co_return until&& today < *until;
}

QCoro::Task<void> RetentionSnooze::snooze(CalendarDay today)
{
    auto write = m_store->set(QString::fromLatin1(kKey), today.addDays(kDays).toIso());
    co_await std::move(write);
}

QCoro::Task<void> RetentionSnooze::clear()
{
    auto removal = m_store->remove(QString::fromLatin1(kKey));
    co_await std::move(removal);
}

}  // namespace sorvantik
