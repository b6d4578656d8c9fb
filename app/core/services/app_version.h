#pragma once

#include "app/core/platform/version_info.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

// Reads the app's version from the platform's plug-in once at start-up. Never fails: without a
// plug-in or an answer the version stays unknown.
QCoro::Task<void> initAppVersion(std::shared_ptr<VersionInfo> info);

// The version text ("1.2.3"), or none before initAppVersion or when the platform had none.
std::optional<QString> appVersion();

}  // namespace sorvantik
