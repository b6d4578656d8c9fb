#pragma once

#include "packages/core/async/commands.h"
#include "packages/holidays/holiday_service.h"
#include "packages/holidays/i_holiday_commands.h"
#include "packages/holidays/i_holiday_sync.h"

#include <memory>

namespace sorvantik {

// The holiday writes. Ensuring a year is never busy nor read-only; every download runs (two at
// once share one request); hiding, showing, adding and deleting share the object's one key.
class HolidayCommands final : public Commands, public IHolidayCommands
{
public:
    HolidayCommands(std::shared_ptr<HolidayService> service, std::shared_ptr<IHolidaySync> sync)
        : m_service(std::move(service))
        , m_sync(std::move(sync))
    {
    }

    QCoro::Task<WriteOutcome<bool>> ensureHolidaysFor(QString label, std::function<void()> onSyncStart) override;
    // ReadonlyModeException for a read-only outcome, HolidaySyncException for any other but ok.
    QCoro::Task<WriteOutcome<>> syncHolidays(QString label);
    QCoro::Task<WriteOutcome<>> suppress(HolidayEntity holiday);
    QCoro::Task<WriteOutcome<>> unsuppress(HolidayEntity holiday);
    QCoro::Task<WriteOutcome<>> deleteHoliday(HolidayEntity holiday);
    QCoro::Task<WriteOutcome<>> addHoliday(QString name, DaySpan span, QString label);

private:
    std::shared_ptr<HolidayService> m_service;
    std::shared_ptr<IHolidaySync> m_sync;
};

}  // namespace sorvantik
