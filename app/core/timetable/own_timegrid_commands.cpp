/*
 * Writes the time grid and then the mark of who owns it, as two separate writes in a fixed order.
 * The three public commands differ only in the units and the mark they hand to one shared
 * coroutine.
 */
#include "app/core/timetable/own_timegrid_commands.h"

namespace sorvantik {

// Static, with both command objects taken by value, so a running write does not depend on this
// object staying alive.
QCoro::Task<WriteOutcome<>> OwnTimegridCommands::saveThenMark(std::shared_ptr<TimegridCommands> timegrid,
                                                              std::shared_ptr<SettingsCommands> settings,
                                                              TimegridUnitList units, bool owned)
{
    const WriteOutcome<> saved = co_await timegrid->saveTimegrid(std::move(units));
    if (!std::holds_alternative<WriteOk<>>(saved)) {
        co_return saved;
    }
    co_return co_await settings->setTimegridOwned(owned);
}

QCoro::Task<WriteOutcome<>> OwnTimegridCommands::saveAsOwn(TimegridUnitList units)
{
    return saveThenMark(m_timegrid, m_settings, std::move(units), true);
}

QCoro::Task<WriteOutcome<>> OwnTimegridCommands::restoreDefault()
{
    // The default is stored as an empty unit list.
    return saveThenMark(m_timegrid, m_settings, makeTimegridUnitList({}), false);
}

QCoro::Task<WriteOutcome<>> OwnTimegridCommands::takeFromUntis(TimegridUnitList units)
{
    return saveThenMark(m_timegrid, m_settings, std::move(units), false);
}

}  // namespace sorvantik
