#include "app/root/root_view.h"
#include "app/root/sorvantik_app_model.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/theme_providers.h"
#include "tests/support/in_memory_key_value_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

// The libraries' QML types register themselves when their objects are linked; the app links
// every area whole, a test binary only what it references.
void qml_register_types_Sorvantik_Providers();
void qml_register_types_Sorvantik_Root();
void qml_register_types_Sorvantik_Update();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;
[[maybe_unused]] const auto linkRootTypes = &qml_register_types_Sorvantik_Root;
[[maybe_unused]] const auto linkUpdateTypes = &qml_register_types_Sorvantik_Update;


class RootViewTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::InMemoryKeyValueStore> kv = std::make_shared<test::InMemoryKeyValueStore>();
    std::unique_ptr<Container> root;
    QQuickView view;
    MethodChannelRegistry channels;
    PlatformPlugins plugins;

    void SetUp() override
    {
        kv->values.insert(QStringLiteral("app_theme_mode"), QStringLiteral("ThemeMode.light"));
        root = std::make_unique<Container>(
            std::vector<Override>{appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv))});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1300, 1100);
        mountRootView(Engine{&view, view.engine(), &channels, &plugins}, *root);
        view.show();
    }

    SorvantikAppModel* model() const
    {
        return view.rootObject()->findChild<SorvantikAppModel*>(QStringLiteral("sorvantikAppModel"));
    }
    // The root view itself, below the root scope.
    QQuickItem* app() const { return view.rootObject()->childItems().value(0); }
};

TEST_F(RootViewTest, MountsInGermanUnderTheRootScope)
{
    ASSERT_EQ(view.status(), QQuickView::Ready);
    EXPECT_EQ(view.rootObject()->objectName(), QStringLiteral("sorvantikRoot"));
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(model()->title(), QStringLiteral("Sorvantik"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(view.engine()->uiLanguage(), QStringLiteral("de_DE"));
    EXPECT_EQ(app()->property("locale").value<QLocale>().name(), QStringLiteral("de_DE"));
    // Qt's own German texts are installed.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

TEST_F(RootViewTest, FollowsThemeModeAndAccentColourAndFadesTheChange)
{
    ASSERT_NE(model(), nullptr);
    EXPECT_FALSE(model()->dark());
    const QColor light = model()->windowColor();
    EXPECT_EQ(app()->property("windowColor").value<QColor>(), light);

    root->notifier(themeColorProvider)->setColor(0xFF34C759);
    EXPECT_EQ(model()->accentColor(), QColor::fromRgba(0xFF34C759));

    QElapsedTimer sinceChange;
    root->notifier(themeServiceProvider)->setThemeMode(ThemeMode::dark);
    sinceChange.start();
    EXPECT_TRUE(model()->dark());
    const QColor dark = model()->windowColor();
    ASSERT_NE(dark, light);
    EXPECT_NE(app()->property("windowColor").value<QColor>(), dark);  // still fading
    ASSERT_TRUE(test::waitUntil([&] { return app()->property("windowColor").value<QColor>() == dark; }));
    EXPECT_GE(sinceChange.elapsed(), 150);
    root->notifier(themeServiceProvider)->setThemeMode(ThemeMode::light);
}

TEST_F(RootViewTest, PagesTakeTheDensityOfTheWindowSize)
{
    ASSERT_NE(model(), nullptr);
    ASSERT_EQ(SorvantikAppModel::textScaleFactor(), 1.0);
    EXPECT_EQ(model()->density(), QStringLiteral("comfort"));
    EXPECT_DOUBLE_EQ(model()->fontScale(), 1.15);
    view.resize(700, 700);
    ASSERT_TRUE(test::waitUntil([&] { return model()->density() == QStringLiteral("compact"); }));
    EXPECT_DOUBLE_EQ(model()->fontScale(), 0.9);
    EXPECT_EQ(app()->property("font").value<QFont>().pixelSize(), 13);
}

}  // namespace
}  // namespace sorvantik
