/*
 * Brings the application up as one coroutine that reaches the platform through the functions of a
 * StartupEnvironment, and also builds the real set of those functions. The opened key-value store
 * becomes the preferences, these and the engine go into the overrides, and the overrides make the
 * root container that recovery and the root view then work on. Bindings therefore have to be in
 * the list before the container is made. An exception from an awaited step leaves the coroutine,
 * so none of the later steps runs.
 */
#include "app/root/startup_sequence.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/screen_protection_providers.h"
#include "app/core/services/app_version.h"
#include "app/core/session/session_providers.h"
#include "app/core/session/start_up_recovery.h"
#include "app/core/services/holiday_data_license.h"
#include "app/core/teardown/teardown_providers.h"
#include "app/core/theme/app_fonts.h"
#include "app/core/router/router_providers.h"
#include "app/root/app_pages.h"
#include "app/root/root_container.h"
#include "app/root/root_view.h"
#include "packages/core/app_error.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/settings_problem_log.h"
#include "sorvantik/build_info.h"

#include <QCoreApplication>

#include <cstdio>

namespace sorvantik {

namespace {

QCoro::Task<std::shared_ptr<KeyValueStore>> platformKeyValueStore(PlatformPlugins* plugins)
{
    // The throw does not reach whoever calls this function: the coroutine keeps the exception in
    // its task, and it comes out where bootAndRun awaits openStore.
    if (!plugins->keyValueStore) {
        throw StateError(QStringLiteral("Der Schlüssel-Wert-Speicher der Plattform fehlt"));
    }
    // A copy: returning the member itself would move it out of the plug-ins.
    std::shared_ptr<KeyValueStore> store = plugins->keyValueStore;
    co_return store;
}

}  // namespace

QString buildLine()
{
    return QStringLiteral("sorvantik build=") + QString::fromLatin1(buildinfo::kBuildId);
}

QCoro::Task<void> bootAndRun(StartupEnvironment environment)
{
    // Checked first, so that without an application object nothing is printed, read or opened.
    if (QCoreApplication::instance() == nullptr) {
        throw StateError(QStringLiteral("Die Oberfläche ist nicht initialisiert (keine Anwendung)"));
    }
    wireSettingsProblemLog();
    environment.printLine(buildLine());

    // An engine without plug-ins gives a null version plug-in here instead of being dereferenced.
    auto readVersion = initAppVersion(environment.engine.plugins ? environment.engine.plugins->versionInfo : nullptr);
    co_await readVersion;
    registerHolidayDataLicense();
    registerFontLicenses();

    auto openStore = environment.openKeyValueStore();
    const std::shared_ptr<KeyValueStore> store = co_await openStore;
    auto prefs = std::make_shared<AppPrefs>(store);
    // The navigator is given as a function and not as a value, because the router must be read
    // from the very container this list is still being prepared for.
    std::vector<Override> overrides{
        appPrefsProvider.overrideWithValue(prefs),
        platformEngineProvider.overrideWithValue(environment.engine),
        navigatorProvider.overrideWith(
            [](Ref& ref) -> std::shared_ptr<INavigator> { return ref.watch(routerProvider); }),
        pageRegistrationProvider.overrideWithValue(std::function<void(Router&)>(registerAppPages)),
        featureSessionBindingsProvider.overrideWithValue(
            std::function<std::vector<Override>()>(featureSessionBindings)),
        signInPortBinding()};
    for (Override& binding : sessionControllerBindings()) {
        overrides.push_back(std::move(binding));
    }
    Container& root = environment.keepRootContainer(std::make_unique<Container>(std::move(overrides)));

    // Not awaited: the desktop adapter has nothing to do, and start-up must not wait for it.
    detach(root.notifier(screenProtectionSettingsProvider)->applyNow(), LogArea::screenProtection,
           QStringLiteral("Bildschirmschutz anwenden"));

    // An empty std::function tests false, which skips the step. When it is set, the await holds
    // back the root view until recovery has finished.
    if (environment.recoverAtStart) {
        auto recovery = environment.recoverAtStart(root);
        co_await recovery;
    }
    environment.mountRootView(root);
}

StartupEnvironment productionStartup(const Engine& engine)
{
    StartupEnvironment environment;
    environment.engine = engine;
    environment.printLine = [](const QString& line) {
        // Standard output is usually buffered when it goes to a pipe or file; the flush makes the
        // line appear at once.
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    };
    environment.openKeyValueStore = [plugins = engine.plugins] { return platformKeyValueStore(plugins); };
    environment.keepRootContainer = [](std::unique_ptr<Container> container) -> Container& {
        return keepRootContainer(std::move(container));
    };
    environment.recoverAtStart = [](Container& root) { return recoverAtStart(root); };
    // Captures the engine by value, since this function runs long after the reference parameter
    // has gone.
    environment.mountRootView = [engine](Container& root) { mountRootView(engine, root); };
    return environment;
}

}  // namespace sorvantik
