#pragma once

#include <functional>
#include <utility>

namespace sorvantik {

// The alive token of one signed-in session. Long-running work captures it at its start and
// checks alive() before it stores results or reports failures. The session container makes
// one per session, with a check that tells whether the session was replaced, and ends it when
// it is disposed; an ended token never becomes alive again.
class SessionLife
{
public:
    explicit SessionLife(std::function<bool()> superseded = {})
        : m_superseded(std::move(superseded))
    {
    }

    bool alive() const { return !m_ended && !(m_superseded && m_superseded()); }
    bool ended() const noexcept { return m_ended; }
    void end() noexcept { m_ended = true; }

private:
    bool m_ended = false;
    std::function<bool()> m_superseded;
};

}  // namespace sorvantik
