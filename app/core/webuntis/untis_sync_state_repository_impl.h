#pragma once

#include "packages/webuntis/ports/i_untis_sync_state_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// untis_sync_markers: one row per completely fetched week (scope "week", key the Monday) and the
// last refusal (scope "auth", key "rejected", its code). Device-local, never synchronised.
class UntisSyncStateRepositoryImpl final : public IUntisSyncStateRepository
{
public:
    explicit UntisSyncStateRepositoryImpl(std::shared_ptr<AppDatabase> database)
        : m_database(std::move(database))
    {
    }

    QCoro::Task<QMap<CalendarDay, Instant>> getWeekMarkers(QList<CalendarDay> weeks) override;
    QCoro::Task<void> setWeekMarkers(QList<CalendarDay> weeks, Instant at) override;
    QCoro::Task<void> setRejection(UntisRejection rejection, Instant at) override;
    QCoro::Task<void> clearRejection() override;
    // The kind is derived from the stored code again.
    QCoro::Task<std::optional<StoredUntisRejection>> lastRejection() override;
    QCoro::Task<void> clearAll() override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

}  // namespace sorvantik
