/*
 * Ties the two web-login screens to their QML resources: the receiving one goes into the router by
 * name, the scanner's is handed out as a plain URL.
 */
#include "app/features/web_login/web_login_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

QUrl webLoginScannerPage()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/WebLogin/WebLoginScannerScreen.qml"));
}

void registerWebLoginPages(Router& router)
{
    router.registerPage(QStringLiteral("WebLoginScreen"),
                        QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/WebLogin/WebLoginScreen.qml")));
}

}  // namespace sorvantik
