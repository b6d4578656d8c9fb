/*
 * Wires the holiday objects together from the store, the repository and the download, and returns
 * the two handles callers work with.
 */
#pragma once

#include "packages/holidays/holiday_commands.h"
#include "packages/holidays/i_holiday_queries.h"

#include <memory>

namespace sorvantik {

// The holiday commands and queries as the session hands them out.
struct HolidaysCapability
{
    std::shared_ptr<HolidayCommands> commands;
    std::shared_ptr<IHolidayQueries> queries;
};

inline HolidaysCapability buildHolidaysCapability(std::shared_ptr<IHolidayReferenceStore> store,
                                                  std::shared_ptr<IHolidayRepository> repository,
                                                  std::shared_ptr<IHolidaySync> sync)
{
    auto service = std::make_shared<HolidayService>(std::move(repository), std::move(store));
    // Both handles share one HolidayService, so reads and writes go through the same repository,
    // and the service lives until the last of them is released.
    return HolidaysCapability{std::make_shared<HolidayCommands>(service, std::move(sync)), service};
}

}  // namespace sorvantik
