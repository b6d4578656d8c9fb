#include "packages/settings/settings_problem_log.h"

#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

SettingsProblemHook& installedHook()
{
    static SettingsProblemHook hook;
    return hook;
}

}  // namespace

void setSettingsProblemHook(SettingsProblemHook hook)
{
    installedHook() = std::move(hook);
}

void reportSettingsProblem(const QString& key, std::exception_ptr error)
{
    if (const auto& hook = installedHook()) {
        hook(key, std::move(error));
    }
}

void wireSettingsProblemLog()
{
    setSettingsProblemHook([](const QString& key, std::exception_ptr error) {
        AppLogger::warn(QStringLiteral("Setting \"") + key
                            + QStringLiteral("\" ist gespeichert, aber nicht lesbar – es gilt der Standard. "
                                             "Der nächste Schreibvorgang heilt die Zeile."),
                        LogArea::settings, std::move(error));
    });
}

}  // namespace sorvantik
