#pragma once

#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/timegrid_units_table.h"
#include "packages/timetable/timegrid/i_timegrid_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;

// The time grid over `timegrid_units`: times as HHMM numbers in plain text, one row per period
// under the period's deterministic id, so every device of the account writes the same row.
class TimegridRepositoryImpl final : public ITimegridRepository
{
public:
    TimegridRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    Stream<TimegridUnitList> watchTimegrid() override;
    QCoro::Task<TimegridUnitList> getTimegrid() override;
    // One transaction: stale rows go in one bound DELETE, unchanged rows are skipped, the rest
    // goes as one trip of upserts.
    QCoro::Task<void> saveTimegrid(TimegridUnitList units) override;

    // A stored HHMM as a time: values that are no time of day (0 included) read as 00:00.
    static ClockTime timeOf(qint64 hhmm);
    static qint64 hhmmOf(ClockTime time) { return time.hour() * 100 + time.minute(); }
    // The stored rows as the grid, as getTimegrid gives them.
    static TimegridUnitList unitsOf(const QList<db::TimegridUnit>& rows);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
