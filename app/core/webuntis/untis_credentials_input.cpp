/*
 * Turns four typed texts into one complete value or none, trimming before the emptiness test, so a
 * server of two blanks is refused while a password of two blanks passes.
 */
#include "app/core/webuntis/untis_credentials_input.h"

namespace sorvantik {

std::optional<UntisCredentialsInput> UntisCredentialsInput::fromTyped(const QString& server, const QString& school,
                                                                      const QString& username, const QString& password)
{
    UntisCredentialsInput input{server.trimmed(), school.trimmed(), username.trimmed(), password};
    if (input.server.isEmpty() || input.school.isEmpty() || input.username.isEmpty() || input.password.isEmpty()) {
        return std::nullopt;
    }
    return input;
}

}  // namespace sorvantik
