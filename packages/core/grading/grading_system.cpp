#include "packages/core/grading/grading_system.h"

namespace sorvantik {

namespace {

// Options two hundredths apart stay distinguishable; anything closer is the same grade.
const Decimal& optionTolerance()
{
    static const Decimal tolerance = Decimal(1) / Decimal(100);
    return tolerance;
}

}  // namespace

bool GradingSystem::availableIn(const QString& country) const
{
    return !m_info.countries || m_info.countries->contains(country);
}

std::optional<GradeOption> GradingSystem::optionFor(const std::optional<Decimal>& value) const
{
    if (!value) {
        return std::nullopt;
    }
    for (const GradeOption& option : options()) {
        if ((option.value - *value).abs() < optionTolerance()) {
            return option;
        }
    }
    return std::nullopt;
}

}  // namespace sorvantik
