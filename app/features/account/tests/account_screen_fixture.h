/*
 * Sets up one account screen at a time over a root container whose storage, biometrics, clock and
 * frame scheduler are under the test's control. SetUp clears process-wide state and gives the
 * router its pages, makeRoot() builds the container from the members, and showScreen() loads the
 * QML and attaches it. The container shares its services with the fixture, so a test can change or
 * inspect them through the members while the screen uses them. TearDown detaches the scope before
 * it destroys the container.
 */
#pragma once

#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/route_table.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/security/key_management_service.h"
#include "app/core/time/time_providers.h"
#include "packages/injection/container.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sorvantik::test {

// One account screen in a ProviderScope over a root container with a real vault (cheap key
// derivation, in-memory keychain), a manual clock and a real router whose pages are empty, so
// the test sees where the screen navigates.
class AccountScreenFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lock store and the toasts outlive a test, so they are cleared before it as well as
        // after it.
        resetDeviceLockStore();
        ToastController::instance().withdrawAll();
        ToastController::instance().dismiss();
        ASSERT_TRUE(pages.isValid());
        QFile page(pages.filePath(QStringLiteral("Empty.qml")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("import QtQuick\nItem {}\n");
        // Closing flushes the content to disk, where the router will read it by its file URL.
        page.close();
        // One empty file serves all routes; the tests look at the location, not at the page.
        for (const RouteDef& route : routeTable()) {
            router->registerPage(route.screen, QUrl::fromLocalFile(page.fileName()));
        }
    }
    void TearDown() override
    {
        // The view is a member and still exists when the root container is reset below, so its
        // scope must not keep pointing there.
        if (auto* scope = qml.root() ? qobject_cast<ProviderScope*>(qml.root()) : nullptr) {
            scope->setContainer(nullptr);
        }
        root.reset();
        resetDeviceLockStore();
        ToastController::instance().withdrawAll();
        ToastController::instance().dismiss();
    }

    // For subclasses that need further providers. makeRoot() calls it, so whatever it reads must
    // be set before the container is built.
    virtual std::vector<Override> extraOverrides() { return {}; }

    // Call it directly when a test needs the container before a screen is shown. A second call
    // replaces the container, so no scope may still be attached to the old one.
    void makeRoot()
    {
        std::vector<Override> overrides{
            appPrefsProvider.overrideWithValue(prefs),
            keyManagementServiceProvider.overrideWithValue(std::shared_ptr<IKeyManagementService>(
                std::make_shared<KeyManagementService>(KeyManagementService::cheapParams()))),
            secureStorageProvider.overrideWithValue(std::make_shared<SecureStorageService>(keychain)),
            biometricAuthenticatorProvider.overrideWithValue(std::shared_ptr<IBiometricAuthenticator>(biometrics)),
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
            systemScreensProvider.overrideWithValue(std::make_shared<SystemScreens>()),
            sessionCloserProvider.overrideWithValue(std::shared_ptr<ISessionCloser>(closer)),
            routerProvider.overrideWithValue(router),
            navigatorProvider.overrideWithValue(std::shared_ptr<INavigator>(router)),
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
        };
        for (Override& extra : extraOverrides()) {
            overrides.push_back(std::move(extra));
        }
        root = std::make_unique<Container>(std::move(overrides));
    }

    // Loads `element` (with its properties) inside a ProviderScope over the root container.
    void showScreen(const QByteArray& element, const QByteArray& module = "Sorvantik.Account")
    {
        if (!root) {
            makeRoot();
        }
        const QByteArray source =
            "import QtQuick\nimport Sorvantik.Providers\nimport " + module + "\nProviderScope {\n" + element + "\n}\n";
        // A failed load ends just this method; the calling test goes on unless it checks for the
        // failure.
        ASSERT_TRUE(qml.load(source));
        qobject_cast<ProviderScope*>(qml.root())->setContainer(root.get());
        qml.render();
    }

    QQuickItem* item(const char* name) { return findItem(qml.root(), QString::fromLatin1(name)); }
    // Searches the whole window, for items such as those of a popup that are not below the root
    // item.
    QQuickItem* inWindow(const char* name) { return qml.findInWindow(QString::fromLatin1(name)); }
    QObject* model(const char* screen = "screen") { return item(screen)->property("model").value<QObject*>(); }
    QString text(const char* name) { return item(name)->property("text").toString(); }
    std::optional<QString> toast()
    {
        const auto& current = ToastController::instance().current();
        return current ? std::optional<QString>(current->message) : std::nullopt;
    }
    // Relative to the present time: from the start at 1,000,000 ms, advance(60) sets the clock to
    // 1,060,000 ms.
    void advance(int seconds) { clock->set(clock->now().plus(std::chrono::seconds(seconds))); }

    // The router asks for these through a callback, so a change made by the test counts from its
    // next request on.
    RedirectInputs inputs;
    QTemporaryDir pages;
    std::shared_ptr<InMemoryKeyValueStore> prefsStore = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(prefsStore);
    std::shared_ptr<InMemorySecureStore> keychain = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FakeBiometrics> biometrics = std::make_shared<FakeBiometrics>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant::fromEpochMillis(1'000'000));
    std::shared_ptr<FakeSessionCloser> closer = std::make_shared<FakeSessionCloser>();
    std::shared_ptr<FakeFrameScheduler> frames = std::make_shared<FakeFrameScheduler>();
    // Members are initialised in the order of their declaration, so frames has to stand above the
    // router that receives it, as prefsStore stands above prefs.
    std::shared_ptr<Router> router = std::make_shared<Router>([this] { return inputs; }, frames);
    std::unique_ptr<Container> root;
    QmlView qml{QSize(900, 900)};
};

}  // namespace sorvantik::test
