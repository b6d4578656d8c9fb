/*
 * Ties each account screen's name to the QML file of the same name, so "LockScreen" loads
 * Account/LockScreen.qml from the resources; renaming a file or its list entry alone leaves the
 * route without its page.
 */
#include "app/features/account/account_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerAccountPages(Router& router)
{
    const auto page = [&router](const char* screen) {
        const QString name = QString::fromLatin1(screen);
        router.registerPage(name,
                            QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Account/") + name + QStringLiteral(".qml")));
    };
    for (const char* screen : {"LockScreen", "LoginScreen", "CryptoBootstrapScreen", "PasswordRecoveryScreen",
                               "RecoveryKeyScreen", "RecoveryCheckScreen", "RecoveryRotationScreen"}) {
        page(screen);
    }
}

}  // namespace sorvantik
