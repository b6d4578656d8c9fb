#pragma once

#include "packages/core/time/clock.h"
#include "server/webuntis/stand_in/untis_school.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace sorvantik::server {

// The logged-in sessions by JSESSIONID. A session left idle longer than the limit is gone: its
// next request is answered -8520.
class UntisSessions
{
public:
    struct Session
    {
        QString school;
        UntisAccount account;
        Instant lastSeen;
    };

    explicit UntisSessions(const Clock& clock)
        : m_clock(clock)
    {
    }

    QString open(const QString& school, const UntisAccount& account);
    // The live session of that id for that school, touched; none when unknown, expired or of another school.
    std::optional<Session> use(const QString& id, const QString& school);
    void close(const QString& id) { m_sessions.remove(id); }
    // Ends one session, or every one without an id; gives how many ended.
    int expire(const std::optional<QString>& id);
    void clear() { m_sessions.clear(); }
    void setIdleLimit(std::chrono::seconds limit) { m_idleLimit = limit; }

private:
    const Clock& m_clock;
    QHash<QString, Session> m_sessions;
    std::chrono::seconds m_idleLimit{600};
};

}  // namespace sorvantik::server
