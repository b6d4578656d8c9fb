#pragma once

#include <QString>

namespace sorvantik {

// The functional areas messages are filed under. The name is the prefix of a log line and the
// "area" tag of every error report.
enum class LogArea {
    access,
    account,
    api,
    auth,
    backup,
    bootstrap,
    crypto,
    db,
    delivery,
    exportArea,
    holidays,
    onboarding,
    recovery,
    retention,
    schoolYear,
    screenProtection,
    seating,
    settings,
    sync,
    ui,
    update,
    weblogin,
    webuntis,
};

// "sync", "schoolYear", "export", …
QString logAreaName(LogArea area);
// "LogArea.sync"
QString toString(LogArea area);

}  // namespace sorvantik
