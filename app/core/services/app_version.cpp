#include "app/core/services/app_version.h"

namespace sorvantik {

namespace {

std::optional<QString>& storedVersion()
{
    static std::optional<QString> version;
    return version;
}

}  // namespace

QCoro::Task<void> initAppVersion(std::shared_ptr<VersionInfo> info)
{
    try {
        if (info) {
            const QString version = info->read().version.trimmed();
            if (!version.isEmpty()) {
                storedVersion() = version;
            }
        }
    } catch (...) {
        // The version stays as it was; start-up goes on.
    }
    co_return;
}

std::optional<QString> appVersion()
{
    return storedVersion();
}

}  // namespace sorvantik
