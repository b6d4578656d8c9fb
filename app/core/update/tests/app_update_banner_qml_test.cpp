#include "tests/support/qml_view.h"

#include <QQuickItem>

#include <gtest/gtest.h>

// Keeps the module's type registration in the test binary (the library is static).
extern void qml_register_types_Sorvantik_Update();
extern void qml_register_types_Sorvantik_Providers();

// Through the shared view, which sets the app's style before anything imports Qt Quick Controls:
// a bare engine here fixed the default style for every later view of the test program.
TEST(AppUpdateBannerQmlTest, LoadsAndStaysHiddenWithoutANotice)
{
    qml_register_types_Sorvantik_Update();
    qml_register_types_Sorvantik_Providers();
    sorvantik::test::QmlView qml;
    // As on its page: inside a provider scope (without a container yet).
    ASSERT_TRUE(qml.load(QByteArray("import Sorvantik.Providers\nimport Sorvantik.Update\n"
                                    "ProviderScope { AppUpdateBanner { objectName: \"bar\" } }")));
    QQuickItem* banner = qml.find(QStringLiteral("bar"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
}
