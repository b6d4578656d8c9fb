/*
 * Wraps each change of the credentials in a closure and hands it to run(), whose outcome is
 * returned to the caller.
 */
#include "app/core/webuntis/web_untis_credentials_commands.h"

namespace sorvantik {

QCoro::Task<WriteOutcome<>> WebUntisCredentialsCommands::updateCredentials(QString password, QString school,
                                                                           QString server, QString username)
{
    // The closure owns the texts and a share of the service, so it needs neither this object nor
    // the caller's arguments when run() calls it.
    auto update = [service = m_service, password = std::move(password), school = std::move(school),
                   server = std::move(server), username = std::move(username)]() -> QCoro::Task<void> {
        return service->updateCredentials(password, school, server, username);
    };
    return run(std::move(update));
}

QCoro::Task<WriteOutcome<>> WebUntisCredentialsCommands::clearCredentials()
{
    auto clear = [service = m_service]() -> QCoro::Task<void> { return service->clearCredentials(); };
    return run(std::move(clear));
}

}  // namespace sorvantik
