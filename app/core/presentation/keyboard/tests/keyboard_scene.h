#pragma once

#include "app/core/providers/provider_scope.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "packages/injection/container.h"
#include "tests/support/qml_view.h"

#include <QEventLoop>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik::test {

// QML under a ProviderScope whose container's frames end when the test says so. The content is
// created only once the container is set, as pages are in the app.
class KeyboardScene
{
public:
    // `extra`: further bindings of the scene's container.
    explicit KeyboardScene(QSize size = QSize(800, 600), std::vector<Override> extra = {})
        : m_container(withFrames(std::move(extra), frames))
        , qml(size)
    {
    }

    std::shared_ptr<FakeFrameScheduler> frames = std::make_shared<FakeFrameScheduler>();

private:
    static std::vector<Override> withFrames(std::vector<Override> extra, std::shared_ptr<FakeFrameScheduler> frames)
    {
        extra.insert(extra.begin(), frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)));
        return extra;
    }

    Container m_container;

public:
    Container& container() { return m_container; }

public:
    QmlView qml;

    // `imports` are QML import lines, `content` the body of the one item the scene shows.
    bool load(const QByteArray& imports, const QByteArray& content)
    {
        const QByteArray source = "import QtQuick\nimport Sorvantik.Providers\n" + imports
                                  + "\nProviderScope {\n    id: sceneRoot\n    property bool ready: false\n"
                                    "    Loader {\n        objectName: \"sceneLoader\"\n        anchors.fill: parent\n"
                                    "        focus: true\n        active: sceneRoot.ready\n"
                                    "        sourceComponent: Component {\n"
                                  + content + "\n        }\n    }\n}\n";
        if (!qml.load(source)) {
            return false;
        }
        qobject_cast<ProviderScope*>(qml.root())->setContainer(&m_container);
        qml.root()->setProperty("ready", true);
        qml.view().requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
        qml.render();
        return true;
    }

    QQuickItem* item() const
    {
        return qml.root()->findChild<QQuickItem*>(QStringLiteral("sceneLoader"))->property("item").value<QQuickItem*>();
    }
    QQuickItem* find(const QString& name) { return qml.findInWindow(name); }
    QQuickItem* focused() { return qml.view().activeFocusItem(); }

    // The frame is drawn, items a view let go of are deleted (one turn of a real event loop does
    // that; processEvents does not), and what waited for the frame's end runs.
    void frame()
    {
        qml.render();
        QEventLoop turn;
        QTimer::singleShot(0, &turn, &QEventLoop::quit);
        turn.exec();
        frames->endFrame();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test::key(qml.view(), key, modifiers);
        frame();
    }
};

}  // namespace sorvantik::test
