#pragma once

#include "packages/core/time/clock.h"

#include <QDateTime>

namespace sorvantik::test {

// A clock that shows what the test set.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(Instant now = Instant::epoch())
        : m_now(now)
    {
    }
    Instant now() const override { return m_now; }
    void set(Instant now) { m_now = now; }
    void setLocal(const QDateTime& local) { m_now = Instant::fromDateTime(local); }

private:
    Instant m_now;
};

}  // namespace sorvantik::test
