/*
 * Returns all three remembered values to their initial state.
 */
#include "app/core/providers/sync/sync_message_relay.h"

namespace sorvantik {

void SyncMessageRelay::reset()
{
    m_status = SyncStatus::offline;
    m_failure.reset();
    m_envelopeVersion.reset();
}

}  // namespace sorvantik
