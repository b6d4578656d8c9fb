#include "app/core/providers/tests/qml/greeting_view_model.h"

#include "tests/support/qml_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

// The library's QML types register themselves when their object is linked; the app links every
// area whole, a test binary only what it references.
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

QString shownText(QQuickView& view)
{
    auto* text = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("greetingText"));
    return text ? text->property("text").toString() : QStringLiteral("<kein Text>");
}

TEST(ViewModelBridgeTest, AScreenFollowsTheProvidersOfItsScopesContainer)
{
    Container root;
    Container session;
    session.notifier(test::nameProvider)->rename(QStringLiteral("Frau Berg"));

    test::QmlView qml;
    QQuickView& view = qml.view();
    ASSERT_TRUE(qml.load(QUrl(QStringLiteral("qrc:/qt/qml/SorvantikProvidersTest/GreetingPage.qml"))));
    auto* scope = qobject_cast<ProviderScope*>(view.rootObject());
    ASSERT_NE(scope, nullptr);

    // No container yet: nothing to show.
    EXPECT_EQ(shownText(view), QString());

    scope->setContainer(&root);
    EXPECT_EQ(shownText(view), QStringLiteral("Hallo, Welt!"));

    root.notifier(test::nameProvider)->rename(QStringLiteral("Herr Kunz"));
    EXPECT_EQ(shownText(view), QStringLiteral("Hallo, Herr Kunz!"));

    // A new container (a session opened): the screen shows its values and no longer the root's.
    scope->setContainer(&session);
    EXPECT_EQ(shownText(view), QStringLiteral("Hallo, Frau Berg!"));
    root.notifier(test::nameProvider)->rename(QStringLiteral("niemand"));
    EXPECT_EQ(shownText(view), QStringLiteral("Hallo, Frau Berg!"));
}

QStringList seenCriticals;
QtMessageHandler previousHandler = nullptr;

void recordCritical(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtCriticalMsg) {
        seenCriticals.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
        return;
    }
    previousHandler(type, context, message);
}

TEST(ViewModelBridgeTest, AViewModelWithoutAProviderScopeSaysSoLoudly)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport SorvantikProvidersTest\nItem { GreetingViewModel {} }", QUrl());
    seenCriticals.clear();
    previousHandler = qInstallMessageHandler(recordCritical);
    std::unique_ptr<QObject> page(component.create());
    qInstallMessageHandler(previousHandler);

    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    ASSERT_EQ(seenCriticals.size(), 1);
    EXPECT_TRUE(seenCriticals.first().startsWith(QStringLiteral("sorvantik.viewmodel: ")));
    EXPECT_TRUE(seenCriticals.first().contains(QStringLiteral("GreetingViewModel ohne ProviderScope")));
}

}  // namespace
}  // namespace sorvantik
