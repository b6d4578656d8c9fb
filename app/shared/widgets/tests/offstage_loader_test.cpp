#include "tests/support/manual_incubation.h"
#include "tests/support/qml_view.h"
#include "tests/support/slow_item.h"
#include "tests/support/wait_until.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The item is made out of the window over several slices, so its making has the window draw no
// frame; it comes in complete, at the place's size, and the window draws it.
TEST(OffstageLoaderTest, MakesItsItemOutOfTheWindowAndPutsItInItsPlaceOnceComplete)
{
    test::QmlView qml(QSize(300, 200));
    ASSERT_TRUE(qml.load("import QtQuick\nimport Sorvantik.Widgets\nItem {\n"
                         "    OffstageLoader { objectName: \"place\"; anchors.fill: parent; anchors.margins: 10\n"
                         "        active: false; sourceComponent: "
                         + test::slowItem("made") + "    }\n}\n"));
    auto* place = qml.find<QQuickItem>(QStringLiteral("place"));
    ASSERT_NE(place, nullptr);
    qml.render();

    test::ManualIncubation incubation(qml.engine());
    int drawn = 0;
    QObject::connect(&qml.view(), &QQuickWindow::frameSwapped, &qml.view(), [&] { ++drawn; });
    place->setProperty("active", true);
    const auto in = [&] { return test::findItem(place, QStringLiteral("made")) != nullptr; };
    // Counted until it shows: it comes in within the slice that completes it.
    const int slices = incubation.sliceUntil(in);
    ASSERT_TRUE(in());
    EXPECT_GT(slices, 1);
    EXPECT_EQ(drawn, 0);
    QQuickItem* made = test::findItem(place, QStringLiteral("made"));
    EXPECT_EQ(place->property("item").value<QQuickItem*>(), made);
    EXPECT_EQ(made->window(), &qml.view());
    EXPECT_EQ(made->size(), QSizeF(280, 180));
    EXPECT_TRUE(test::waitUntil([&] { return drawn > 0; }));

    // Let go, the item goes; made again, it comes in again.
    place->setProperty("active", false);
    EXPECT_EQ(test::findItem(place, QStringLiteral("made")), nullptr);
    place->setProperty("active", true);
    EXPECT_TRUE(test::waitUntil([&] {
        incubation.finish();
        return in();
    }));
}

}  // namespace
}  // namespace sorvantik
