#pragma once

#include <QString>

namespace sorvantik {

// How a session came about; its name goes into the log line of the establishment.
enum class SessionSource { passwordLogin, recovery, qrWebLogin, cryptoBootstrap };

QString sessionSourceName(SessionSource source);

}  // namespace sorvantik
