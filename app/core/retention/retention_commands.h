#pragma once

#include "app/core/retention/retention_service.h"
#include "packages/core/async/commands.h"
#include "packages/retention/retention_snooze.h"

#include <memory>

namespace sorvantik {

// The retention writes. One entrancy key for all: two retention writes never overlap.
class RetentionCommands final : public Commands
{
public:
    RetentionCommands(std::shared_ptr<RetentionService> service, std::shared_ptr<RetentionSnooze> snooze)
        : m_service(std::move(service))
        , m_snooze(std::move(snooze))
    {
    }

    // A new choice asks again at once: the snooze is cleared after the mode is saved.
    QCoro::Task<WriteOutcome<>> setMode(RetentionMode mode);
    QCoro::Task<WriteOutcome<RetentionTrace>> purge(RetentionScope scope);
    QCoro::Task<WriteOutcome<>> recordAnnouncement(RetentionAnnouncement announcement);

private:
    std::shared_ptr<RetentionService> m_service;
    std::shared_ptr<RetentionSnooze> m_snooze;
};

}  // namespace sorvantik
