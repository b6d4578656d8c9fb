#pragma once

#include "packages/webuntis/ports/i_untis_gateway.h"
#include "packages/webuntis/untis_fetch_outcome.h"

#include <memory>

namespace sorvantik {

// The teacher's lessons of a range. WebUntis refuses a range across a school-year boundary; then
// the range is walked week by week, and a refused week day by day.
class FetchTeacherTimetableUseCase
{
public:
    explicit FetchTeacherTimetableUseCase(std::shared_ptr<IUntisGateway> gateway)
        : m_gateway(std::move(gateway))
    {
    }

    // What a cross-year refusal of the whole range does: walk it, or pass the refusal on (where
    // WebUntis knows no year at all, every smaller request would be refused as well).
    enum class CrossYear { walk, stop };

    // Errors other than the cross-year refusal pass unchanged.
    QCoro::Task<UntisFetchOutcome> execute(QString server, QString school, CalendarDay first, CalendarDay last,
                                           WebUntisMetadata metadata, CrossYear crossYear = CrossYear::walk);

private:
    std::shared_ptr<IUntisGateway> m_gateway;
};

}  // namespace sorvantik
