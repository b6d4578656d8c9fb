#include "app/core/providers/tests/qml/greeting_view_model.h"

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

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/SorvantikProvidersTest/GreetingPage.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    auto* scope = qobject_cast<ProviderScope*>(view.rootObject());
    ASSERT_NE(scope, nullptr);
    view.show();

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

}  // namespace
}  // namespace sorvantik
