/*
 * Loads small QML scenes into a real window and reads what ResponsiveHelper reports at different
 * places in them. The scenes bind its values to plain properties, which the tests read back by
 * object name. The tests then change the panel, the window or an item's parent and check that the
 * bindings follow. The last test calls a function instead, because an anchor is asked for at one
 * moment.
 */
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Declared outside the namespaces because the function it refers to is a global symbol.
void qml_register_types_Sorvantik_Utils();

namespace sorvantik {
namespace {

// Never called here. Taking the address makes the test binary refer to the module's type
// registration, so a linker using static libraries does not leave it out.
[[maybe_unused]] const auto linkUtilsTypes = &qml_register_types_Sorvantik_Utils;

// A window 1000 wide with a rail: the window is expanded while a screen inside the content panel
// is medium, and isMobile follows the panel; outside the panel it follows the window.
TEST(ContentWidthTest, ScreensAskTheirPanelAndOthersTheWindow)
{
    test::QmlView qml(QSize(1000, 700));
    // The panel is 1000 - 124 - 36 - 264 = 576 wide, below the 600 where medium begins, while the
    // window's 1000 lies between 840 and 1200 and is expanded.
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Utils
Item {
    Item { objectName: "outside"; property bool mobile: ResponsiveHelper.isMobile; property string cls: ResponsiveHelper.contentClass }
    ContentWidth {
        objectName: "panel"
        x: 124; width: 1000 - 124 - 36 - 264; height: 600
        Item {
            Item {
                objectName: "screen"
                property real contentWidth: ResponsiveHelper.contentWidth
                property string cls: ResponsiveHelper.contentClass
                property string windowCls: ResponsiveHelper.windowClass
                property bool mobile: ResponsiveHelper.isMobile
                property bool matrix: ResponsiveHelper.showMatrixView
                property bool phone: ResponsiveHelper.isPhone
                property string density: ResponsiveHelper.density
            }
        }
    }
}
)")));
    QQuickItem* screen = qml.find(QStringLiteral("screen"));
    QQuickItem* outside = qml.find(QStringLiteral("outside"));
    QQuickItem* panel = qml.find(QStringLiteral("panel"));
    // Checked before use, since a misspelt object name would otherwise end in a null pointer
    // below.
    ASSERT_TRUE(screen && outside && panel);
    EXPECT_EQ(screen->property("contentWidth").toReal(), 576);
    EXPECT_EQ(screen->property("cls").toString(), QStringLiteral("compact"));
    EXPECT_EQ(screen->property("windowCls").toString(), QStringLiteral("expanded"));
    EXPECT_TRUE(screen->property("mobile").toBool());
    EXPECT_FALSE(screen->property("matrix").toBool());
    EXPECT_EQ(screen->property("density").toString(), QStringLiteral("compact"));  // 700 high
    EXPECT_FALSE(outside->property("mobile").toBool());
    EXPECT_EQ(outside->property("cls").toString(), QStringLiteral("expanded"));

    // 700 lies between 600 and 840, so the same screen turns medium although the window kept its
    // size.
    panel->setWidth(700);
    EXPECT_EQ(screen->property("cls").toString(), QStringLiteral("medium"));
    EXPECT_FALSE(screen->property("mobile").toBool());
    EXPECT_TRUE(screen->property("matrix").toBool());

    qml.view().resize(700, 500);
    // The window system may deliver a resize later, so this waits, unlike the panel's width above.
    // A phone is judged by the shorter side of the window, here 500, whatever the panel's width.
    ASSERT_TRUE(test::waitUntil([&] { return screen->property("phone").toBool(); }));
    EXPECT_FALSE(outside->property("mobile").toBool());  // 700 wide: medium
    EXPECT_EQ(outside->property("cls").toString(), QStringLiteral("medium"));
}

// An item made out of the window (owned inside the panel, without a parent item) measures for the
// place it goes to: the panel's width and the window's, before it enters and after.
TEST(ContentWidthTest, AnItemMadeOutOfTheWindowMeasuresForThePlaceItGoesTo)
{
    test::QmlView qml(QSize(1000, 700));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Utils
Item {
    ContentWidth {
        objectName: "panel"
        width: 700; height: 600
        Item {
            objectName: "offstage"
            Item {
                objectName: "made"
                property real contentWidth: ResponsiveHelper.contentWidth
                property real windowWidth: ResponsiveHelper.windowWidth
            }
        }
    }
}
)")));
    auto* panel = qml.find(QStringLiteral("panel"));
    auto* offstage = qml.find(QStringLiteral("offstage"));
    auto* made = qml.find(QStringLiteral("made"));
    ASSERT_TRUE(panel && offstage && made);
    // Only the visual parent goes. The QObject parent from the declaration stays inside the panel,
    // and that is the way left to find the panel and the window.
    offstage->setParentItem(nullptr);
    ASSERT_EQ(made->window(), nullptr);
    EXPECT_EQ(made->property("contentWidth").toReal(), 700);
    EXPECT_EQ(made->property("windowWidth").toReal(), 1000);
    // The width must also follow while the item is outside, not just be read once when it was
    // made.
    panel->setWidth(500);
    EXPECT_EQ(made->property("contentWidth").toReal(), 500);

    // Goes straight under the panel and leaves the offstage item behind. The same widths before
    // and after mean that nothing has to be laid out again on entering.
    made->setParentItem(panel);
    ASSERT_EQ(made->window(), &qml.view());
    EXPECT_EQ(made->property("contentWidth").toReal(), 500);
    EXPECT_EQ(made->property("windowWidth").toReal(), 1000);
}

TEST(ContentWidthTest, ShareAnchorOfAnItemAndOfOneNotLaidOut)
{
    test::QmlView qml(QSize(800, 600));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Utils
Item {
    Item { x: 10; y: 20; Rectangle { objectName: "button"; x: 5; y: 6; width: 30; height: 40
        function anchor() { return ResponsiveHelper.shareAnchor() } } }
    Item { objectName: "unsized"; function anchor() { return ResponsiveHelper.shareAnchor() } }
}
)")));
    // Functions written in QML without types return a QVariant, so the result is fetched as one
    // and converted afterwards.
    QVariant rect;
    QMetaObject::invokeMethod(qml.find(QStringLiteral("button")), "anchor", Q_RETURN_ARG(QVariant, rect));
    // The offsets of both items add up to window coordinates: 10 + 5 = 15 and 20 + 6 = 26, with
    // the button's own size.
    EXPECT_EQ(rect.toRectF(), QRectF(15, 26, 30, 40));
    QMetaObject::invokeMethod(qml.find(QStringLiteral("unsized")), "anchor", Q_RETURN_ARG(QVariant, rect));
    // An item without a size gets the 1 × 1 rectangle around the window's centre: 800 / 2 - 0.5 =
    // 399.5 and 600 / 2 - 0.5 = 299.5.
    EXPECT_EQ(rect.toRectF(), QRectF(399.5, 299.5, 1, 1));
}

}  // namespace
}  // namespace sorvantik
