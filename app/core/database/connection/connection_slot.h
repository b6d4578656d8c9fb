#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

class DbConnection;

// The connection that the main database objects share. It stays the same until it is closed or
// forgotten; the next caller then gets a new lazy connection, never the closed one.
class ConnectionSlot
{
public:
    // Over the database file in the app's data folder.
    ConnectionSlot();
    explicit ConnectionSlot(std::function<QString()> pathSource);

    // The shared connection; making it opens nothing.
    std::shared_ptr<DbConnection> connection();
    // The connection handed out last (null when none was, or the slot was emptied).
    std::shared_ptr<DbConnection> current() const { return m_connection; }
    // Empties the slot without closing anything (the restore closed the database itself).
    void forget() { m_connection.reset(); }

private:
    std::function<QString()> m_pathSource;
    std::shared_ptr<DbConnection> m_connection;
};

}  // namespace sorvantik
