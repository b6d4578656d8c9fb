/*
 * Connects the reading of settings with the log: a stored value that fails to decode becomes a
 * warning in the settings area.
 */
#include "packages/settings/settings_problem_log.h"

#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

void wireSettingsProblemLog()
{
    // The lambda captures nothing, so it can stay installed without depending on any object's
    // lifetime.
    SettingsSnapshot::setProblemHook([](const QString& key, std::exception_ptr error) {
        AppLogger::warn(QStringLiteral("Setting \"") + key
                            + QStringLiteral("\" ist gespeichert, aber nicht lesbar – es gilt der Standard. "
                                             "Der nächste Schreibvorgang heilt die Zeile."),
                        LogArea::settings, std::move(error));
    });
}

}  // namespace sorvantik
