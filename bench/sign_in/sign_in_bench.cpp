// One password sign-in with the real key derivation (Argon2id 64 MiB, 3 passes, 4 lanes) against
// the account server on loopback: salts, derivation, login, data key, session establishment,
// the (here unbound, so failing) first synchronisation and the check value, as the teacher waits
// for it. The keychain and preferences are in memory, the database in a folder of its own.
#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/auth/sign_in/auth_service.h"
#include "app/core/auth/sign_in/sign_in_providers.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/security/key_management_service.h"
#include "app/core/security/local_vault_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/container.h"
#include "tests/support/account_server.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/fake_file_delivery.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

// The account is created with the same address and password that the loop signs in with; a change
// to one side alone would make the login fail.
const QString kEmail = QStringLiteral("lehrkraft@schule.de");
const QString kPassword = QStringLiteral("Kreide und Tafel 7");

// Server, account and container are built once, outside the timed loop. The iterations share one
// keychain, one set of preferences and one database folder, so what a sign-in leaves there is
// still present for the next one.
void BM_PasswordSignInWithRealDerivation(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    test::AccountServer server;

    // The account, its data key wrapped under the password's real KEK.
    const auto keys = std::make_shared<KeyManagementService>(KeyManagementService::standardParams());
    // The salt used for the derivation below is also stored with the account. The sign-in has to
    // derive with this same salt, or its login key would not match the registered one.
    const QString salt = keys->generateSalt();
    // One derivation gives two keys: the login key goes to the server, while the KEK stays here
    // and wraps the data key.
    const LoginKeys login = test::waitFor(keys->deriveLoginKeys(kPassword, salt));
    const RecoveryKeys recovery = test::waitFor(keys->deriveRecoveryKeys(keys->generateRecoveryWords()));
    // A single data key, wrapped once under the password's KEK and once under the recovery key, so
    // either way in leads to the same data.
    const QByteArray dek = keys->generateDek();
    server.adminOk("POST", QStringLiteral("/admin/accounts"),
                   {{"email", kEmail.toStdString()},
                    {"salt", salt.toStdString()},
                    {"auth_key", login.authKey.toStdString()},
                    {"onboarded", true},
                    {"keys",
                     {{"encrypted_dek_password", keys->encryptDEK(dek, login.kek).toStdString()},
                      {"encrypted_dek_recovery", keys->encryptDEK(dek, recovery.encryptionKey).toStdString()},
                      {"recovery_auth_key", recovery.authKey.toStdString()}}}});

    // The store is not owned by this function, so it is reset before the run and again after it;
    // otherwise state could pass between benchmarks in one process.
    resetDeviceLockStore();
    auto prefsStore = std::make_shared<test::InMemoryKeyValueStore>();
    prefsStore->values = {{QStringLiteral("sync_client_id"), QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")}};
    const auto storage = std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>());
    const auto prefs = std::make_shared<AppPrefs>(prefsStore);
    const QUrl base = server.baseUrl();
    std::vector<Override> overrides = sessionControllerBindings();
    overrides.push_back(appPrefsProvider.overrideWithValue(prefs));
    overrides.push_back(secureStorageProvider.overrideWithValue(storage));
    // The vault is built on the same key service, storage and preferences that the overrides hand
    // out, so the sign-in and the vault see the same keychain entries.
    overrides.push_back(localVaultServiceProvider.overrideWithValue(std::make_shared<LocalVaultService>(
        keys, storage, prefs, std::make_shared<test::FakeBiometrics>(),
        std::make_shared<PlatformSecureStorageDurability>(), nullptr, std::make_shared<SystemClock>())));
    // The same service that derived the account's keys, so the sign-in runs with the same standard
    // parameters.
    overrides.push_back(keyManagementServiceProvider.overrideWithValue(std::shared_ptr<IKeyManagementService>(keys)));
    overrides.push_back(signInPortBinding());
    // Built from a factory because the client needs the storage and the sign-in port out of the
    // container, which does not exist yet. The base address is captured by value.
    overrides.push_back(apiClientProvider.overrideWith([base](Ref& ref) {
        return std::make_shared<ApiClient>(ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr,
                                           base, ApiTimeouts{});
    }));
    overrides.push_back(fileDeliveryProvider.overrideWithValue(
        std::shared_ptr<FileDelivery>(std::make_shared<test::FakeFileDelivery>())));
    overrides.push_back(frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
        std::make_shared<WindowFrameScheduler>(nullptr, std::chrono::milliseconds(0)))));
    Container root(std::move(overrides));

    for (auto _ : state) {
        const LoginResult result = test::waitFor(root.read(authServiceProvider)->login(kEmail, kPassword));
        // The first synchronisation may fail without changing this result; another result ends the
        // run as an error instead of giving a time. `break` and not `return`, so the clean-up
        // below still runs.
        if (result != LoginResult::successExistingUser) {
            state.SkipWithError("the sign-in did not open the session");
            break;
        }
    }
    // Disposed by hand while the server and the database folder still exist; both go when the
    // function returns.
    root.dispose();
    resetDeviceLockStore();
}
// Wall time, because this thread's CPU time would leave out the waiting for the server.
BENCHMARK(BM_PasswordSignInWithRealDerivation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace sorvantik
