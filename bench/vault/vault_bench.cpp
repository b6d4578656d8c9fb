// A PIN unlock of the device vault with the real key derivation (Argon2id 64 MiB, 3 passes,
// 4 lanes, on a worker), over an in-memory keychain.

#include "app/core/security/key_management_service.h"
#include "app/core/security/local_vault_service.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

// Enrolment happens once, ahead of the loop, so the timed part is the unlock alone, each one
// deriving the key from the PIN again.
void BM_UnlockWithPin(benchmark::State& state)
{
    auto vault = std::make_shared<LocalVaultService>(
        std::make_shared<KeyManagementService>(KeyManagementService::standardParams()),
        std::make_shared<SecureStorageService>(std::make_shared<test::InMemorySecureStore>()),
        std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>()),
        std::make_shared<test::FakeBiometrics>(), std::make_shared<PlatformSecureStorageDurability>(), nullptr,
        std::make_shared<SystemClock>());
    const QString pin = QStringLiteral("482913");
    // The vault must hold an enrolled PIN before the first unlock; the key is 32 bytes of the
    // letter k.
    test::waitFor(vault->enroll(
        QByteArray(32, 'k'), pin, [] { return true; }, false));
    for (auto _ : state) {
        VaultUnlock outcome = test::waitFor(vault->unlockWithPin(pin));
        // A refused unlock would give a meaningless time, so the run ends with an error.
        // SkipWithError does not leave the loop itself, hence the break.
        if (!std::holds_alternative<VaultOpened>(outcome)) {
            state.SkipWithError("unlock failed");
            break;
        }
    }
}
// Real time counts because the derivation runs on a worker, whose work the main thread's CPU time
// would miss.
BENCHMARK(BM_UnlockWithPin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace sorvantik
