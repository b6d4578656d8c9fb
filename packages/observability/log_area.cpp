/*
 * Turns a log area into the text used in log lines and in its longer "LogArea." form. Both come
 * from the one switch, so a renamed area changes in both places.
 */
#include "packages/observability/log_area.h"

namespace sorvantik {

QString logAreaName(LogArea area)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new area without a name.
    switch (area) {
    case LogArea::access:
        return QStringLiteral("access");
    case LogArea::account:
        return QStringLiteral("account");
    case LogArea::api:
        return QStringLiteral("api");
    case LogArea::auth:
        return QStringLiteral("auth");
    case LogArea::backup:
        return QStringLiteral("backup");
    case LogArea::bootstrap:
        return QStringLiteral("bootstrap");
    case LogArea::crypto:
        return QStringLiteral("crypto");
    case LogArea::db:
        return QStringLiteral("db");
    case LogArea::delivery:
        return QStringLiteral("delivery");
    // The keyword export cannot be an enumerator, so here the text differs from the enumerator's
    // name.
    case LogArea::exportArea:
        return QStringLiteral("export");
    case LogArea::holidays:
        return QStringLiteral("holidays");
    case LogArea::onboarding:
        return QStringLiteral("onboarding");
    case LogArea::recovery:
        return QStringLiteral("recovery");
    case LogArea::retention:
        return QStringLiteral("retention");
    case LogArea::schoolYear:
        return QStringLiteral("schoolYear");
    case LogArea::screenProtection:
        return QStringLiteral("screenProtection");
    case LogArea::seating:
        return QStringLiteral("seating");
    case LogArea::settings:
        return QStringLiteral("settings");
    case LogArea::sync:
        return QStringLiteral("sync");
    case LogArea::ui:
        return QStringLiteral("ui");
    case LogArea::update:
        return QStringLiteral("update");
    case LogArea::weblogin:
        return QStringLiteral("weblogin");
    case LogArea::webuntis:
        return QStringLiteral("webuntis");
    }
    // Reached only with a value outside the enumerators; logLine would then start with "[] ".
    return {};
}

QString toString(LogArea area)
{
    return QStringLiteral("LogArea.") + logAreaName(area);
}

}  // namespace sorvantik
