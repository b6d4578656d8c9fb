#include "app/core/database/database_health.h"

namespace sorvantik {

void DatabaseHealth::markFault(LocalDbFault fault)
{
    if (m_fault == fault) {
        return;
    }
    m_fault = fault;
    Q_EMIT faultChanged();
}

void DatabaseHealth::resetForNewInstance()
{
    if (!m_fault) {
        return;
    }
    m_fault.reset();
    Q_EMIT faultChanged();
}

}  // namespace sorvantik
