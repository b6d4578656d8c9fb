#include "app/app_main.h"

#include "sorvantik/build_info.h"

#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#include <cstdio>

namespace sorvantik {

void appMain(Engine& engine)
{
    // The build line is printed in every build kind: support asks for it.
    std::printf("sorvantik build=%s\n", buildinfo::kBuildId);
    std::fflush(stdout);

    engine.qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/qml/Main.qml")));
}

}  // namespace sorvantik
