#include "packages/school_year/school_year_bounds_commands.h"

#include "packages/school_year/src/school_year_bounds_service.h"

namespace sorvantik {

SchoolYearBoundsCommands::SchoolYearBoundsCommands(std::shared_ptr<SchoolYearBoundsService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<WriteOutcome<>> SchoolYearBoundsCommands::saveBounds(QString label, SchoolYearConfig config)
{
    // The action holds the service and its arguments itself: a run may outlive this object.
    return run([service = m_service, label, config] { return service->applyBoundsChange(label, config); });
}

}  // namespace sorvantik
