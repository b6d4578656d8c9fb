#pragma once

#include "packages/core/async/commands.h"
#include "packages/settings/settings_commands.h"
#include "packages/timetable/timegrid/timegrid_commands.h"

#include <memory>

namespace sorvantik {

// The time grid the teacher owns: a save or a restore of the default marks the grid as the
// teacher's ("timegrid_owned") only after the grid itself was written, so a failed write leaves
// the mark as it was.
class OwnTimegridCommands final : public Commands
{
public:
    OwnTimegridCommands(std::shared_ptr<TimegridCommands> timegrid, std::shared_ptr<SettingsCommands> settings)
        : m_timegrid(std::move(timegrid))
        , m_settings(std::move(settings))
    {
    }

    // The time-grid editor's save.
    QCoro::Task<WriteOutcome<>> saveAsOwn(TimegridUnitList units);
    // Back to the built-in default grid.
    QCoro::Task<WriteOutcome<>> restoreDefault();
    // The school's grid just fetched from WebUntis becomes the stored grid, and the WebUntis import
    // owns the grid again.
    QCoro::Task<WriteOutcome<>> takeFromUntis(TimegridUnitList units);

private:
    static QCoro::Task<WriteOutcome<>> saveThenMark(std::shared_ptr<TimegridCommands> timegrid,
                                                    std::shared_ptr<SettingsCommands> settings, TimegridUnitList units,
                                                    bool owned);

    std::shared_ptr<TimegridCommands> m_timegrid;
    std::shared_ptr<SettingsCommands> m_settings;
};

}  // namespace sorvantik
