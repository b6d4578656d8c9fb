/*
 * Files each login under a fresh random id and judges its age by the injected clock. An accepted
 * use moves the idle deadline on; an idle session stays in the table until its next request, or an
 * explicit end, removes it.
 */
#include "server/webuntis/stand_in/untis_sessions.h"

#include <QRandomGenerator>

namespace sorvantik::server {

QString UntisSessions::open(const QString& school, const UntisAccount& account)
{
    // Like a servlet container's: 32 upper-case hex digits.
    QString id;
    do {
        id = QString::number(QRandomGenerator::global()->generate64(), 16).toUpper().rightJustified(16, u'0')
             + QString::number(QRandomGenerator::global()->generate64(), 16).toUpper().rightJustified(16, u'0');
    } while (m_sessions.contains(id));
    m_sessions.insert(id, Session{school, account, m_clock.now()});
    return id;
}

std::optional<UntisSessions::Session> UntisSessions::use(const QString& id, const QString& school)
{
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end()) {
        return std::nullopt;
    }
    const Instant now = m_clock.now();
    // Reaching the limit already counts as expired: with 600 s, a session last seen at 0 s works
    // at 599 s and is gone at 600 s.
    if (now >= it->lastSeen.plus(m_idleLimit)) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    // Checked before the touch, so a request for the wrong school neither ends nor prolongs the
    // session.
    if (it->school != school) {
        return std::nullopt;
    }
    it->lastSeen = now;
    return *it;
}

int UntisSessions::expire(const std::optional<QString>& id)
{
    if (!id) {
        const int count = static_cast<int>(m_sessions.size());
        m_sessions.clear();
        return count;
    }
    return m_sessions.remove(*id) ? 1 : 0;
}

}  // namespace sorvantik::server
