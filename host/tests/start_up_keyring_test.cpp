/*
 * Plays the start after an earlier installation against a real keyring: it stores a device mark, a
 * token and a data key, marks the clean-up as pending, runs it and checks what is left. The
 * clean-up gets its storage and preferences from a container, which is given the very objects the
 * test prepared, so the flags can be checked on them afterwards.
 */
#include "host/plugins/secret_service_store.h"

#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/session/session_establishment_service.h"
#include "packages/injection/container.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The clean-up of an earlier installation on the real Secret Service plug-in; only inside
// run_with_private_keyring.sh.
TEST(StartUpKeyringTest, TheEarlierInstallationGoesButTheDeviceMarkStays)
{
    // Must come before the first write, so that a plain run leaves the user's keyring alone.
    if (qEnvironmentVariableIsEmpty("SORVANTIK_PRIVATE_KEYRING")) {
        GTEST_SKIP() << "needs the private keyring of run_with_private_keyring.sh";
    }
    const auto storage = std::make_shared<SecureStorageService>(std::make_shared<SecretServiceStore>());
    const auto prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    const QString mark = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    test::waitFor(storage->writeDeviceMark(mark));
    test::waitFor(storage->saveAuthToken(QStringLiteral("eyJ.frueher.sig")));
    test::waitFor(storage->saveDek(QStringLiteral("ZGVr")));
    // The earlier installation is recorded twice, as a stored preference and as a state of the
    // storage object. The clean-up has to reset both.
    test::waitFor(prefs->write(PrefKeys::earlierInstallPending, true));
    storage->hideEarlierInstall();

    // Without these overrides the clean-up would work on other objects than the ones checked
    // below.
    Container root({appPrefsProvider.overrideWithValue(prefs), secureStorageProvider.overrideWithValue(storage)});
    test::waitFor(SessionEstablishmentService::clearEarlierInstall(root));

    // A fresh service reads what the keychain holds.
    const auto reread = std::make_shared<SecureStorageService>(std::make_shared<SecretServiceStore>());
    EXPECT_EQ(test::waitFor(reread->getAuthToken()), std::nullopt);
    EXPECT_EQ(test::waitFor(reread->getDek()), std::nullopt);
    EXPECT_EQ(test::waitFor(reread->readDeviceMark()), mark);
    // Asked of the original object, because hiding was switched on there and not on `reread`.
    EXPECT_FALSE(storage->isHidden());
    EXPECT_FALSE(prefs->read(PrefKeys::earlierInstallPending));
}

}  // namespace
}  // namespace sorvantik
