#pragma once

#include <QCoroTask>

#include <functional>

namespace sorvantik {

// Runs work on a background worker and resumes on the caller's thread. The work owns copies of
// what it reads and hands back new values through its own captures.
class SyncOffload
{
public:
    virtual ~SyncOffload() = default;

    virtual QCoro::Task<void> run(std::function<void()> work) = 0;
};

}  // namespace sorvantik
