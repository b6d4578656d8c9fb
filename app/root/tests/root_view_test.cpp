#include "app/root/root_view.h"
#include "app/root/sorvantik_app_model.h"

#include "app/core/providers/core_providers.h"
#include "app/core/presentation/shell_pages.h"
#include "app/core/presentation/work_areas.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/core/theme/glyph_warmup.h"
#include "app/core/theme/material_icon.h"
#include "app/core/theme/paper_grain.h"
#include "app/core/theme/text_styles.h"
#include "app/core/theme/theme.h"
#include "app/features/classes/presentation/class_pages.h"
#include "app/features/settings/settings_pages.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/qml_view.h"

#include <QCoreApplication>
#include <QFont>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTimer>

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>

// The libraries' QML types register themselves when their objects are linked; the app links
// every area whole, a test binary only what it references.
void qml_register_types_Sorvantik_Providers();
void qml_register_types_Sorvantik_Root();
void qml_register_types_Sorvantik_Update();
void qml_register_types_Sorvantik_Toast();
void qml_register_types_Sorvantik_Utils();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;
[[maybe_unused]] const auto linkRootTypes = &qml_register_types_Sorvantik_Root;
[[maybe_unused]] const auto linkUpdateTypes = &qml_register_types_Sorvantik_Update;
[[maybe_unused]] const auto linkToastTypes = &qml_register_types_Sorvantik_Toast;
[[maybe_unused]] const auto linkUtilsTypes = &qml_register_types_Sorvantik_Utils;

class RootViewTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::InMemoryKeyValueStore> kv = std::make_shared<test::InMemoryKeyValueStore>();
    std::unique_ptr<Container> root;
    test::QmlView qml{QSize(1300, 1100)};
    QQuickView& view = qml.view();
    MethodChannelRegistry channels;
    PlatformPlugins plugins;

    void SetUp() override
    {
        kv->values.insert(QStringLiteral("app_theme_mode"), QStringLiteral("ThemeMode.light"));
        root = std::make_unique<Container>(
            std::vector<Override>{appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv))});
        mountRootView(Engine{&view, view.engine(), &channels, &plugins}, *root);
        view.show();
    }

    SorvantikAppModel* model() const
    {
        return view.rootObject()->findChild<SorvantikAppModel*>(QStringLiteral("sorvantikAppModel"));
    }
    // The root view itself, below the root scope.
    QQuickItem* app() const { return view.rootObject()->childItems().value(0); }
    Theme* theme() const { return model() ? model()->theme() : nullptr; }
    QColor shown(const char* role) const { return theme()->color()->value(QString::fromLatin1(role)).value<QColor>(); }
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
    ASSERT_NE(theme(), nullptr);
    EXPECT_FALSE(model()->dark());
    EXPECT_FALSE(theme()->dark());
    const QColor lightSurface = shown("surface");
    EXPECT_EQ(lightSurface, QColor(0xFA, 0xF7, 0xF2));
    EXPECT_EQ(shown("primary"), toQColor(AppTheme::lightTheme(0xFF007AFF).scheme.primary));

    root->notifier(themeColorProvider)->setColor(0xFF34C759);
    EXPECT_EQ(model()->accentColor(), QColor::fromRgba(0xFF34C759));
    const QColor green = toQColor(AppTheme::lightTheme(0xFF34C759).scheme.primary);
    ASSERT_TRUE(test::waitUntil([&] { return shown("primary") == green; }));
    EXPECT_EQ(shown("surface"), lightSurface);  // an accent leaves the surfaces alone

    QElapsedTimer sinceChange;
    root->notifier(themeServiceProvider)->setThemeMode(ThemeMode::dark);
    sinceChange.start();
    EXPECT_TRUE(model()->dark());
    EXPECT_TRUE(theme()->dark());
    const QColor darkSurface = QColor(0x12, 0x12, 0x12);
    EXPECT_NE(shown("surface"), darkSurface);  // still fading
    ASSERT_TRUE(test::waitUntil([&] { return shown("surface") == darkSurface; }));
    EXPECT_GE(sinceChange.elapsed(), 150);
    EXPECT_EQ(theme()->status()->value(QStringLiteral("success")).value<QColor>(),
              toQColor(AppTheme::darkTheme(0xFF34C759).statusColors->success));
    root->notifier(themeServiceProvider)->setThemeMode(ThemeMode::light);
}

TEST_F(RootViewTest, TheLightThemeLaysPagesOnThePaperGrainAndTheDarkOneDoesNot)
{
    ASSERT_NE(theme(), nullptr);
    QObject* layer = view.rootObject()->findChild<QObject*>(QStringLiteral("paperGrainLayer"));
    ASSERT_NE(layer, nullptr);
    const auto grainLayers = [&] {
        return qobject_cast<PaperGrain*>(layer->property("item").value<QObject*>()) ? 1 : 0;
    };
    EXPECT_EQ(grainLayers(), 1);
    EXPECT_EQ(shown("pageBackground").alpha(), 0);

    root->notifier(themeServiceProvider)->setThemeMode(ThemeMode::dark);
    ASSERT_TRUE(test::waitUntil([&] { return grainLayers() == 0; }));
    ASSERT_TRUE(test::waitUntil([&] { return shown("pageBackground") == QColor(0x12, 0x12, 0x12); }));

    root->notifier(themeServiceProvider)->setThemeMode(ThemeMode::light);
    ASSERT_TRUE(test::waitUntil([&] { return grainLayers() == 1; }));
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
    EXPECT_EQ(theme()->visualDensity(), -2);
    EXPECT_EQ(theme()->controlHeight(), 32);
    // The density applies at once; the colours stay.
    view.resize(1300, 900);
    ASSERT_TRUE(test::waitUntil([&] { return model()->density() == QStringLiteral("standard"); }));
    EXPECT_EQ(theme()->text()->value(QStringLiteral("bodyMedium")).value<QFont>().pixelSize(), 14);
}

// While the login screen waits, the pages a sign-in shows (the work-area frame, the main
// navigation, its work areas) are loaded and compiled off the main thread: after the first frame
// each is a component of the view that becomes ready, none fails.
TEST(RootViewPreloadTest, TheSignedInPagesAreCompiledAfterTheFirstFrame)
{
    MethodChannelRegistry channels;
    PlatformPlugins plugins;
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    // The signed-in pages only: signed out, the router stays on its loading page.
    Container root(std::vector<Override>{
        appPrefsProvider.overrideWithValue(std::make_shared<AppPrefs>(kv)),
        pageRegistrationProvider.overrideWithValue(std::function<void(Router&)>([](Router& router) {
            registerShellPages(router);
            registerClassPages(router);
            registerSettingsPages(router);
        })),
    });
    test::QmlView qml(QSize(1000, 800));
    QQuickView& view = qml.view();
    mountRootView(Engine{&view, view.engine(), &channels, &plugins}, root);
    const auto preloaded = [&] { return view.rootObject()->findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly); };
    EXPECT_TRUE(preloaded().isEmpty());
    view.show();
    // The timetable has no page in this build.
    ASSERT_TRUE(test::waitUntil([&] { return preloaded().size() == 4; }));
    QStringList files;
    for (QQmlComponent* page : preloaded()) {
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        EXPECT_TRUE(page->isReady()) << page->errorString().toStdString();
        files.append(page->url().fileName());
    }
    files.sort();
    EXPECT_EQ(files, (QStringList{"ClassOverviewScreen.qml", "MainNavigationScreen.qml", "SettingsScreen.qml",
                                  "WorkAreaShell.qml"}));
}

// After the first frame, the letters of the app's texts are drawn once in every weight of its type
// scale, with the icons of the signed-in screens, a letter in every style of the type scale and an
// icon at the screens' sizes (each a font engine of its own), below the root view, and taken away
// after that frame: nothing of them stays in the window.
TEST_F(RootViewTest, TheLettersAndIconsAreDrawnOnceBelowTheRootViewAfterTheFirstFrame)
{
    QQuickItem* content = view.contentItem();
    QPointer<QQuickItem> letters;
    bool seen = false;
    bool belowTheRootView = false;
    QList<int> weights;
    QString icons;
    QSet<std::pair<int, int>> faces;
    QSet<int> iconSizes;
    // Looked at once it is in place, after the call that put it there.
    const auto lookAt = [&] {
        if (letters == nullptr) {
            return;
        }
        const QList<QQuickItem*> children = content->childItems();
        belowTheRootView = children.indexOf(letters) < children.indexOf(view.rootObject());
        QList<QQuickItem*> items{letters};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeFirst();
            items.append(item->childItems());
            const QString text = item->property("text").toString();
            if (text.isEmpty()) {
                continue;
            }
            const QFont font = item->property("font").value<QFont>();
            if (font.family() == QString::fromLatin1(iconFontFamily.data(), qsizetype(iconFontFamily.size()))) {
                icons += text;
                iconSizes.insert(font.pixelSize());
            } else if (text == glyphWarmupLetters()) {
                weights.append(font.weight());
            } else {
                faces.insert({font.pixelSize(), font.weight()});
            }
        }
    };
    // Gone with the test's locals.
    QObject watch;
    QObject::connect(content, &QQuickItem::childrenChanged, &watch, [&] {
        for (QQuickItem* child : content->childItems()) {
            if (!seen && child->objectName() == QLatin1String("glyphWarmup")) {
                seen = true;
                letters = child;
                QTimer::singleShot(0, &watch, lookAt);
            }
        }
    });
    ASSERT_TRUE(test::waitUntil([&] { return seen && !weights.isEmpty(); }));
    EXPECT_TRUE(belowTheRootView);
    std::sort(weights.begin(), weights.end());
    EXPECT_EQ(weights, (QList<int>{400, 500, 600, 700}));
    ASSERT_NE(theme(), nullptr);
    for (const TextStyle& style : appTextStyles) {
        const QFont font =
            theme()->text()->value(QString::fromLatin1(style.name.data(), qsizetype(style.name.size()))).value<QFont>();
        EXPECT_TRUE(faces.contains({font.pixelSize(), font.weight()})) << style.name;
    }
    for (const int size : {18, 20, 24, 48, 64}) {
        EXPECT_TRUE(iconSizes.contains(size)) << size;
    }
    // The destinations of the rail and the bar appear with the first signed-in frame.
    for (const WorkArea& area : workAreas()) {
        EXPECT_TRUE(icons.contains(iconText(area.icon))) << area.screen.toStdString();
    }
    EXPECT_TRUE(test::waitUntil([&] { return letters == nullptr; }));
}

}  // namespace
}  // namespace sorvantik
