#pragma once

#include "packages/core/async/commands.h"
#include "packages/core/school_year/school_year_config.h"

#include <QString>

#include <memory>

namespace sorvantik {

class SchoolYearBoundsService;

// Saving the bounds of a school year, one save at a time per object.
class SchoolYearBoundsCommands final : public Commands
{
public:
    explicit SchoolYearBoundsCommands(std::shared_ptr<SchoolYearBoundsService> service);

    // Bounds that do not fit the label are a WriteFailure; nothing is stored then.
    QCoro::Task<WriteOutcome<>> saveBounds(QString label, SchoolYearConfig config);

private:
    std::shared_ptr<SchoolYearBoundsService> m_service;
};

}  // namespace sorvantik
