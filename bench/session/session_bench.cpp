// A start with a stored session: the start-up recovery from a new root container to the open
// session container (device identity, device mark, journal, restore leftovers, vault, the data key
// from the keychain), with the keychain in memory and the database file in a folder of its own.
// The start's goal for this part is 0.5 s.
#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/security/key_management_service.h"
#include "app/core/security/local_vault_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/session/start_up_recovery.h"
#include "packages/injection/container.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/fake_file_delivery.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

const QString kIdentity = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

void BM_RecoverAtStartToTheOpenSession(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    auto keychain = std::make_shared<test::InMemorySecureStore>();
    auto prefsStore = std::make_shared<test::InMemoryKeyValueStore>();
    prefsStore->values = {{QStringLiteral("sync_client_id"), kIdentity}, {QStringLiteral("device_mark_armed"), true}};
    keychain->items.insert({SecureStorageService::kDeviceMarkGroup, QStringLiteral("device_mark")},
                           {kIdentity, SecureItemAttributes{}});
    keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("jwt_token")},
                           {QStringLiteral("eyJ.start.sig"), SecureItemAttributes{}});
    keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("user_dek")},
                           {QString::fromLatin1(QByteArray(32, '\x5a').toBase64()), SecureItemAttributes{}});
    // A desktop's file delivery with nothing left over from an earlier run.
    const auto delivery = std::make_shared<test::FakeFileDelivery>();

    for (auto _ : state) {
        resetDeviceLockStore();
        // A new process over the same stores: nothing cached.
        const auto storage = std::make_shared<SecureStorageService>(keychain);
        const auto prefs = std::make_shared<AppPrefs>(prefsStore);
        const auto durability = std::make_shared<PlatformSecureStorageDurability>();
        const auto vault = std::make_shared<LocalVaultService>(
            std::make_shared<KeyManagementService>(KeyManagementService::standardParams()), storage, prefs,
            std::make_shared<test::FakeBiometrics>(), durability, nullptr, std::make_shared<SystemClock>());
        std::vector<Override> overrides = sessionControllerBindings();
        overrides.push_back(appPrefsProvider.overrideWithValue(prefs));
        overrides.push_back(secureStorageProvider.overrideWithValue(storage));
        overrides.push_back(localVaultServiceProvider.overrideWithValue(vault));
        overrides.push_back(fileDeliveryProvider.overrideWithValue(std::shared_ptr<FileDelivery>(delivery)));
        overrides.push_back(frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
            std::make_shared<WindowFrameScheduler>(nullptr, std::chrono::milliseconds(0)))));
        Container root(std::move(overrides));

        test::waitFor(recoverAtStart(root));
        if (root.read(sessionControllerProvider) == nullptr) {
            state.SkipWithError("no session opened");
            return;
        }

        state.PauseTiming();
        root.dispose();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecoverAtStartToTheOpenSession)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik
