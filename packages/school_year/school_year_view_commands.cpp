/*
 * Turns calls to the view service into guarded writes: run starts the action under a key and
 * reports success, failure or busy as a WriteOutcome, so an error thrown in the service reaches
 * the caller as a WriteFailure.
 */
#include "packages/school_year/school_year_view_commands.h"

#include "packages/school_year/src/school_year_view_service.h"

namespace sorvantik {

// Each action holds the service and its arguments itself: a run may outlive this object.

SchoolYearViewCommands::SchoolYearViewCommands(std::shared_ptr<SchoolYearViewService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<WriteOutcome<CalendarDay>> SchoolYearViewCommands::switchViewYear(QString label, YearChoiceReason reason)
{
    // Switches to 24/25 and 23/24 get different keys and may overlap.
    const EntrancyKey key(QStringLiteral("jahr:") + label);
    return run([service = m_service, label, reason] { return service->setYear(label, reason); }, key);
}

QCoro::Task<WriteOutcome<std::optional<QString>>> SchoolYearViewCommands::rolloverIfDue()
{
    return run([service = m_service] { return service->rolloverIfDue(); });
}

QCoro::Task<WriteOutcome<>> SchoolYearViewCommands::acknowledgeRollover(QString label)
{
    return run([service = m_service, label] { return service->acknowledgeRollover(label); });
}

}  // namespace sorvantik
