#include "tests/support/qml_view.h"

#include <gtest/gtest.h>

// Keeps the module's type registration in the test binary (the library is static).
extern void qml_register_types_Sorvantik_Update();
extern void qml_register_types_Sorvantik_Providers();

TEST(AppUpdateBannerQmlTest, LoadsAndStaysHiddenWithoutANotice)
{
    qml_register_types_Sorvantik_Update();
    qml_register_types_Sorvantik_Providers();
    sorvantik::test::QmlView view;
    ASSERT_TRUE(view.load(QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Update/AppUpdateBanner.qml"))));
    EXPECT_FALSE(view.root()->property("visible").toBool());
}
