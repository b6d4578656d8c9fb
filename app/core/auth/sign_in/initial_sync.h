#pragma once

#include "app/core/session/session_controller.h"

#include <QCoroTask>
#include <QString>

namespace sorvantik {

// One synchronisation in a just-opened session. It never fails the sign-in that opened the
// session: a failure (offline, or no synchronisation engine in this build) is logged as a warning
// with `failureLog`.
QCoro::Task<void> runInitialSync(SessionContainer container, QString failureLog);

}  // namespace sorvantik
