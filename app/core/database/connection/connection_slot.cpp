/*
 * Checks the shared connection's state on every request, so no one has to tell the slot about a
 * close.
 */
#include "app/core/database/connection/connection_slot.h"

#include "app/core/database/connection/db_connection.h"
#include "app/core/database/connection/native.h"

namespace sorvantik {

ConnectionSlot::ConnectionSlot()
    : ConnectionSlot(&databaseFilePath)
{
}

ConnectionSlot::ConnectionSlot(std::function<QString()> pathSource)
    : m_pathSource(std::move(pathSource))
{
}

std::shared_ptr<DbConnection> ConnectionSlot::connection()
{
    const bool closed = m_connection
                        && (m_connection->state() == DbConnection::State::closing
                            || m_connection->state() == DbConnection::State::closed);
    // A failed connection is kept, since ensureOpen can try again on it; a closing or closed one
    // refuses for good.
    if (!m_connection || closed) {
        m_connection = DbConnection::lazy(m_pathSource);
    }
    return m_connection;
}

}  // namespace sorvantik
