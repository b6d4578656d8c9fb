/*
 * Gives each session source the name of its enumerator; the last one is returned behind the
 * switch, so that every path yields a string.
 */
#include "app/core/session/session_source.h"

namespace sorvantik {

QString sessionSourceName(SessionSource source)
{
    switch (source) {
    case SessionSource::passwordLogin:
        return QStringLiteral("passwordLogin");
    case SessionSource::recovery:
        return QStringLiteral("recovery");
    case SessionSource::qrWebLogin:
        return QStringLiteral("qrWebLogin");
    case SessionSource::cryptoBootstrap:
        break;
    }
    return QStringLiteral("cryptoBootstrap");
}

}  // namespace sorvantik
