#pragma once

#include "app/core/webuntis/web_untis_sync_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The teacher's changes of the stored WebUntis credentials, one at a time per object. A server
// name that is no host name ends as WriteFailure and stores nothing.
class WebUntisCredentialsCommands final : public Commands
{
public:
    explicit WebUntisCredentialsCommands(std::shared_ptr<WebUntisSyncService> service)
        : m_service(std::move(service))
    {
    }

    QCoro::Task<WriteOutcome<>> updateCredentials(QString password, QString school, QString server, QString username);
    QCoro::Task<WriteOutcome<>> clearCredentials();

private:
    std::shared_ptr<WebUntisSyncService> m_service;
};

}  // namespace sorvantik
