/*
 * Stores or clears the fault before signalling, so a listener that calls fault() from the signal
 * reads the new state.
 */
#include "app/core/database/database_health.h"

namespace sorvantik {

void DatabaseHealth::markFault()
{
    if (m_fault == LocalDbFault::schemaMismatch) {
        return;
    }
    m_fault = LocalDbFault::schemaMismatch;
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
