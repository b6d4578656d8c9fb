#pragma once

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/frame_scheduler.h"
#include "app/core/router/router_providers.h"
#include "app/features/students/seating_plan/tests/seating_session_fixture.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QQuickItem>

#include <memory>

void qml_register_types_Sorvantik_Seating();

namespace sorvantik::test {

// One seating piece in an offscreen window, in a session over the real database whose plan of
// class 5a is open as the screen keeps it open.
class SeatingPiecesTest : public SeatingSessionTest
{
protected:
    void TearDown() override
    {
        ToastController::instance().dismiss();
        view.reset();
        SeatingSessionTest::TearDown();
    }

    // Loads `piece` (QML of one item, with `classId` to fill in) in a window of the given size;
    // the root (a ProviderScope) carries `extraRootQml`.
    void show(const QByteArray& piece, QSize size = QSize(800, 600), int pupils = 0,
              const QByteArray& extraRootQml = {})
    {
        [[maybe_unused]] const auto link = &qml_register_types_Sorvantik_Seating;
        view.reset();
        view = std::make_unique<QmlView>(size);
        subscriptions.clear();
        std::vector<Override> extra;
        extra.push_back(frameSchedulerProvider.overrideWithValue(
            std::shared_ptr<IFrameScheduler>(std::make_shared<WindowFrameScheduler>(&view->view()))));
        // The daily entry sheet follows the app's lifecycle.
        extra.push_back(appLifecycleProvider.overrideWithValue(
            std::shared_ptr<AppLifecycle>(std::make_shared<FakeAppLifecycle>())));
        for (Override& binding : moreOverrides) {
            extra.push_back(std::move(binding));
        }
        moreOverrides.clear();
        container = makeSession(std::move(extra));
        open(pupils);
        QByteArray filled = piece;
        filled.replace("CLASS", classA.toUtf8());
        const QByteArray qml = "import QtQuick\nimport QtQuick.Controls\nimport Sorvantik.Providers\n"
                               "import Sorvantik.Seating\n"
                               "ProviderScope { id: root; anchors.fill: parent\n"
                               + extraRootQml
                               + "\n  Loader { objectName: \"pieces\"; active: false; anchors.fill: "
                                 "parent; sourceComponent: Item {\n"
                               + filled + "\n } } }";
        ASSERT_TRUE(view->load(qml));
        qobject_cast<ProviderScope*>(view->root())->setContainer(container.get());
        view->find<QQuickItem>(QStringLiteral("pieces"))->setProperty("active", true);
        view->render();
    }

    QQuickItem* item(const char* name) { return view->findInWindow(QString::fromUtf8(name)); }
    bool shows(const char* name)
    {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    // Every visible item of that name, in tree order.
    QList<QQuickItem*> all(const char* name)
    {
        QList<QQuickItem*> found;
        collect(view->view().contentItem(), QString::fromUtf8(name), found);
        return found;
    }
    static void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
    {
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name && child->isVisible()) {
                found.append(child);
            }
            collect(child, name, found);
        }
    }
    // Waits for a toast with that text.
    bool toastShows(const QString& message)
    {
        return waitUntil([&] {
            const auto& current = ToastController::instance().current();
            return current.has_value() && current->message == message;
        });
    }

    std::unique_ptr<QmlView> view;
    // Bindings of the next session `show` makes, beside its own.
    std::vector<Override> moreOverrides;
};

}  // namespace sorvantik::test
