/*
 * Wraps the retention service's writes as actions and passes them to run, whose outcome goes back
 * to the caller. Each action captures its own shared pointer to the service and the values it
 * writes.
 */
#include "app/core/retention/retention_commands.h"

namespace sorvantik {

QCoro::Task<WriteOutcome<>> RetentionCommands::setMode(RetentionMode mode)
{
    // The action holds what it needs: the command object may go before the write ends.
    auto save = [service = m_service, snooze = m_snooze, mode]() -> QCoro::Task<void> {
        auto saving = service->setMode(mode);
        co_await std::move(saving);
        // Comes after the awaited save: if saving the mode throws, this line is not reached and
        // the snooze stays as it was.
        auto clearing = snooze->clear();
        co_await std::move(clearing);
    };
    return run(std::move(save));
}

QCoro::Task<WriteOutcome<RetentionTrace>> RetentionCommands::purge(RetentionScope scope)
{
    auto purging = [service = m_service, scope = std::move(scope)]() -> QCoro::Task<RetentionTrace> {
        return service->purge(scope);
    };
    return run(std::move(purging));
}

QCoro::Task<WriteOutcome<>> RetentionCommands::recordAnnouncement(RetentionAnnouncement announcement)
{
    auto save = [service = m_service, announcement = std::move(announcement)]() -> QCoro::Task<void> {
        return service->recordAnnouncement(announcement);
    };
    return run(std::move(save));
}
}  // namespace sorvantik
