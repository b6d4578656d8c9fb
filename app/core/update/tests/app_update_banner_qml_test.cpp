#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

#include <gtest/gtest.h>

// Keeps the module's type registration in the test binary (the library is static).
extern void qml_register_types_Sorvantik_Update();
extern void qml_register_types_Sorvantik_Providers();

TEST(AppUpdateBannerQmlTest, LoadsAndStaysHiddenWithoutANotice)
{
    qml_register_types_Sorvantik_Update();
    qml_register_types_Sorvantik_Providers();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // As on its page: inside a provider scope (without a container yet).
    QQmlComponent component(&engine);
    component.setData("import Sorvantik.Providers\nimport Sorvantik.Update\n"
                      "ProviderScope { property alias banner: bar; AppUpdateBanner { id: bar } }",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.create());
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    auto* banner = page->property("banner").value<QObject*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->property("visible").toBool());
}
