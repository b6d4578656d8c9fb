/*
 * Turns the purpose into a selector label and a registry menu; a value other than exam takes the
 * participation branch.
 */
#include "packages/core/grading/grading_system_purpose.h"

#include "packages/core/grading/grading_system_registry.h"

namespace sorvantik {

QString GradingSystemPurpose::label() const
{
    return m_value == exam ? QStringLiteral("System für Leistungen") : QStringLiteral("System für Mitarbeit");
}

QList<GradingSystemPtr> GradingSystemPurpose::options(const QString& country, const QString& currentId) const
{
    // The exam menu leaves out participation-only scales unless currentId names one.
    return m_value == exam ? GradingSystemRegistry::examOptionsFor(country, currentId)
                           : GradingSystemRegistry::participationOptionsFor(country, currentId);
}

}  // namespace sorvantik
