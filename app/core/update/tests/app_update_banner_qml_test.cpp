#include "app/core/providers/provider_scope.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

// Keeps the module's type registration in the test binary (the library is static).
extern void qml_register_types_Sorvantik_Update();
extern void qml_register_types_Sorvantik_Providers();

TEST(AppUpdateBannerQmlTest, LoadsAndStaysHiddenWithoutANotice)
{
    qml_register_types_Sorvantik_Update();
    qml_register_types_Sorvantik_Providers();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Update/AppUpdateBanner.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> banner(component.create());
    ASSERT_NE(banner, nullptr) << component.errorString().toStdString();
    EXPECT_FALSE(banner->property("visible").toBool());
}
