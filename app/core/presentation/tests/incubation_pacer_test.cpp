#include "app/core/presentation/incubation_pacer.h"
#include "tests/support/wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik {
namespace {

// Twenty children whose bindings each keep the main thread busy for a moment: more than one slice.
QByteArray slowPage()
{
    QByteArray qml = "import QtQuick\nItem {\n";
    for (int i = 0; i < 20; ++i) {
        qml +=
            "    Item { property real busy: { let s = 0; for (let i = 0; i < 400000; ++i) s += i % 7; return s } }\n";
    }
    return qml + "}\n";
}

TEST(IncubationPacerTest, AnAsynchronousObjectIsMadeInSlicesWithTheEventLoopBetweenThemAndNothingRunsBeforeOrAfter)
{
    QQmlEngine engine;
    IncubationPacer* pacer = IncubationPacer::install(engine);
    EXPECT_EQ(engine.incubationController(), pacer);
    EXPECT_FALSE(pacer->sliceDue());

    QQmlComponent component(&engine);
    component.setData(slowPage(), QUrl(QStringLiteral("slow.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQmlIncubator incubator(QQmlIncubator::Asynchronous);
    component.create(incubator);
    ASSERT_TRUE(incubator.isLoading());
    EXPECT_TRUE(pacer->sliceDue());

    // Posted after the incubation began: it runs between two slices, before the object is complete.
    bool turned = false;
    bool completeAtTurn = true;
    QTimer::singleShot(0, [&] {
        turned = true;
        completeAtTurn = incubator.isReady();
    });
    ASSERT_TRUE(test::waitUntil([&] { return incubator.isReady(); }));
    EXPECT_TRUE(turned);
    EXPECT_FALSE(completeAtTurn);
    const std::unique_ptr<QObject> made(incubator.object());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->children().size(), 20);
    // Idle again: no timer left behind.
    EXPECT_FALSE(pacer->sliceDue());
}

}  // namespace
}  // namespace sorvantik
