/*
 * Gives the class screen tests a session and a QML view on top of the class storage, plus lookups
 * and waits by object name. A test stores its data, may add imports, and calls open(), which
 * builds the container and loads the QML; session and qml are null before that. The lookups then
 * read the view's item tree, while shows() and gone() poll until the interface has caught up.
 * TearDown releases the view before the container it uses, and the storage last.
 */
#pragma once

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "packages/class_register/tests/student_fakes.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QTest>

// Qt's build generates this function for the QML module Sorvantik.Classes, hence the name outside
// the project's style.
void qml_register_types_Sorvantik_Classes();

namespace sorvantik::test {

// A session container over the real database and key (pupils are stand-ins), today 15 March
// 2025 (school year 24/25), and an offscreen view whose root is a ProviderScope over it.
class ClassScreensTest : public ClassStorageTest
{
protected:
    void SetUp() override
    {
        ClassStorageTest::SetUp();
        (void)&qml_register_types_Sorvantik_Classes;
        // The toast controller is one instance for the whole process, so a toast from an earlier
        // test would otherwise still be read by toastText().
        ToastController::instance().dismiss();
    }
    void TearDown() override
    {
        // The view goes first because its scope holds a plain pointer to the container.
        qml.reset();
        ToastController::instance().dismiss();
        // A test that never called open() has no session to dispose of.
        if (session) {
            session->dispose();
        }
        session.reset();
        ClassStorageTest::TearDown();
    }

    // Builds the session with the defaults, then `extra` overrides (a later one wins), and loads
    // `body` (QML inside the ProviderScope) into the view.
    void open(const QByteArray& body, std::vector<Override> extra = {}, QSize size = QSize(1000, 800))
    {
        std::vector<Override> overrides;
        for (Override& binding : std::vector<Override>{
                 isSessionContainerProvider.overrideWithValue(true),
                 tableAccessProvider.overrideWithValue(db),
                 dataEncryptionServiceProvider.overrideWithValue(encryption),
                 localPrefsStoreProvider.overrideWithValue(std::make_shared<InMemoryLocalPrefsStore>()),
                 studentRepositoryProvider.overrideWithValue(std::make_shared<FakeStudentRepository>()),
                 studentEventRepositoryProvider.overrideWithValue(std::make_shared<NoStudentEvents>()),
                 dailyStudentStatusRepositoryProvider.overrideWithValue(std::make_shared<NoDailyStatuses>()),
                 todayProvider.overrideWithValue(CalendarDay::of(2025, 3, 15)),
             }) {
            overrides.push_back(std::move(binding));
        }
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        // Added last, so that a test can replace both the defaults above and the app's own
        // composition.
        for (Override& binding : extra) {
            overrides.push_back(std::move(binding));
        }
        session = std::make_shared<Container>(std::move(overrides));
        qml = std::make_unique<QmlView>(size);
        ASSERT_TRUE(qml->load(
            QByteArray(
                "import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Classes\nimport Sorvantik.Widgets\n")
            + imports + "ProviderScope {\n" + body + "\n}\n"));
        // The scope exists only once the QML is loaded. It gets a plain pointer; session remains
        // the owner.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(session.get());
        qml->view().requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    }

    // Also finds hidden items, unlike all(), and gives null when there is none of that name.
    QQuickItem* item(const QString& name) const { return findItem(qml->view().contentItem(), name); }
    // Collects visible items only, parents before their children. An item inside a hidden parent
    // counts as hidden too.
    QList<QQuickItem*> all(const QString& name) const
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == name && at->isVisible()) {
                found.append(at);
            }
            for (QQuickItem* child : at->childItems()) {
                walk(child);
            }
        };
        walk(qml->view().contentItem());
        return found;
    }
    // Shown, and where it stays: a dialog's items move while it opens, and a click then misses.
    bool shows(const QString& name) const
    {
        // Holds the position of the previous poll; exchange() returns it while storing the new
        // one. An item seen at y 300, 280 and 280 is accepted on the third poll.
        QPointF last(-1, -1);
        return waitUntil([&] {
            QQuickItem* found = item(name);
            if (found == nullptr || !found->isVisible() || found->width() <= 0) {
                return false;
            }
            qml->render();
            const QPointF at = found->mapToScene(QPointF(0, 0));
            return std::exchange(last, at) == at;
        });
    }
    // An item that was never created counts as gone just like a hidden one.
    bool gone(const QString& name) const
    {
        return waitUntil([&] {
            QQuickItem* found = item(name);
            return found == nullptr || !found->isVisible();
        });
    }
    // Empty when no toast is showing.
    QString toastText() const
    {
        const std::optional<ToastRequest>& toast = ToastController::instance().current();
        return toast ? toast->message : QString();
    }

    std::shared_ptr<Container> session;
    std::unique_ptr<QmlView> qml;
    // Further import lines of the view's QML, each ending in a line break.
    QByteArray imports;
};

}  // namespace sorvantik::test
