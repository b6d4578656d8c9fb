#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvantik {

// Reads the app's version from the platform once at start-up. Never fails: without an answer
// the version stays unknown.
QCoro::Task<void> initAppVersion();

// The version text ("1.2.3"), or none before initAppVersion or when the platform had none.
std::optional<QString> appVersion();

}  // namespace sorvantik
