/*
 * Ties two page names to the QML files that show them, so that the router can open the settings
 * and the account by name.
 */
#include "app/features/settings/settings_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerSettingsPages(Router& router)
{
    router.registerPage(QStringLiteral("SettingsScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/SettingsScreen.qml")));
    router.registerPage(QStringLiteral("AccountScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/AccountScreen.qml")));
}

}  // namespace sorvantik
