#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QQuickStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The app's own Controls style: its buttons press on Enter and Return as on Space, and its
// labels show text as it is, never as HTML.
TEST(StyleViewTest, ButtonsPressOnEnterReturnAndSpace)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
Item {
    property int presses: 0
    property int rounds: 0
    property int tabs: 0
    Column {
        Button { objectName: "button"; text: "Speichern"; highlighted: true; onClicked: presses++ }
        RoundButton { objectName: "round"; text: "+"; onClicked: rounds++ }
        TabButton { objectName: "tab"; text: "Woche"; onClicked: tabs++ }
    }
}
)")));
    EXPECT_EQ(QQuickStyle::name(), QStringLiteral("SorvantikStyle"));
    struct Case
    {
        const char* control;
        const char* counter;
    };
    for (const Case& c : {Case{"button", "presses"}, Case{"round", "rounds"}, Case{"tab", "tabs"}}) {
        QQuickItem* control = qml.find(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return control->hasActiveFocus(); }));
        test::key(qml.view(), Qt::Key_Return);
        test::key(qml.view(), Qt::Key_Enter);
        test::key(qml.view(), Qt::Key_Space);
        EXPECT_EQ(qml.root()->property(c.counter).toInt(), 3) << c.control;
    }
}

TEST(StyleViewTest, LabelsShowPlainTextAndControlsFollowTheTheme)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Theme
Column {
    property color primary: Theme.color.primary
    Label { objectName: "label"; text: "<b>Anna</b> & <i>Ben</i>" }
    Button { objectName: "raised"; text: "OK"; highlighted: true }
    TextField { objectName: "field"; placeholderText: "Name" }
    Frame { objectName: "card"; width: 100; height: 40 }
}
)")));
    QQuickItem* label = qml.find(QStringLiteral("label"));
    EXPECT_EQ(label->property("textFormat").toInt(), 0);  // Text.PlainText
    EXPECT_EQ(label->property("font").value<QFont>().family(), QStringLiteral("Roboto"));
    QQuickItem* raised = qml.find(QStringLiteral("raised"));
    const QFont buttonFont = raised->property("font").value<QFont>();
    EXPECT_EQ(buttonFont.pixelSize(), 16);
    EXPECT_EQ(buttonFont.weight(), QFont::Bold);
    auto* background = raised->property("background").value<QQuickItem*>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->property("color").value<QColor>(), qml.root()->property("primary").value<QColor>());
    EXPECT_EQ(background->height(), 40);
    auto* fieldBackground = qml.find(QStringLiteral("field"))->property("background").value<QQuickItem*>();
    EXPECT_EQ(fieldBackground->property("radius").toReal(), 12);
    auto* cardBackground = qml.find(QStringLiteral("card"))->property("background").value<QQuickItem*>();
    EXPECT_EQ(cardBackground->property("color").value<QColor>(), QColor(Qt::white));  // low container, light
    EXPECT_EQ(cardBackground->property("radius").toReal(), 12);
}

}  // namespace
}  // namespace sorvantik

namespace sorvantik {
namespace {

// Lists scroll when dragged with the mouse, not only by touch.
TEST(StyleViewTest, DraggingAListWithTheMouseScrollsIt)
{
    test::QmlView qml(QSize(300, 300));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
ListView {
    model: 100
    delegate: Label { text: "Zeile " + index; height: 30 }
}
)")));
    auto* list = qml.root();
    ASSERT_EQ(list->property("contentY").toReal(), 0);
    QPoint at(150, 250);
    QTest::mousePress(&qml.view(), Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 10; ++step) {
        at.ry() -= 20;
        QTest::mouseMove(&qml.view(), at, 16);
    }
    QTest::mouseRelease(&qml.view(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(test::waitUntil([&] { return list->property("contentY").toReal() > 50; }));
}

}  // namespace
}  // namespace sorvantik
