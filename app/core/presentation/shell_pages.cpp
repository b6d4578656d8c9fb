/*
 * Maps each shell screen's name to the QML file of the same name, so "SchemaWallScreen" leads to
 * SchemaWallScreen.qml under the module's resource path.
 */
#include "app/core/presentation/shell_pages.h"

#include "app/core/router/router.h"

namespace sorvantik {

void registerShellPages(Router& router)
{
    const QString base = QStringLiteral("qrc:/qt/qml/Sorvantik/Presentation/");
    for (const char* screen : {"WorkAreaShell", "MainNavigationScreen", "SchemaWallScreen"}) {
        const QString name = QString::fromLatin1(screen);
        router.registerPage(name, QUrl(base + name + QStringLiteral(".qml")));
    }
}

}  // namespace sorvantik
