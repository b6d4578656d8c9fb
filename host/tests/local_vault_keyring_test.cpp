/*
 * Takes the device vault through its whole life on a real keyring: enrol with a PIN, unlock,
 * change the PIN, disable. The test holds the same storage object as the vault, so between steps
 * it can look at where the data key lies. Only the keyring is real here: preferences stay in
 * memory, biometrics are faked and key derivation uses the cheap parameters.
 */
#include "host/plugins/secret_service_store.h"

#include "app/core/security/key_management_service.h"
#include "app/core/security/local_vault_service.h"
#include "tests/support/fake_biometrics.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Blocks until the task is done and returns its result, so the steps below run strictly one after
// the other.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    return test::waitFor(std::move(task));
}

// The device vault on the real Secret Service plug-in; only inside run_with_private_keyring.sh.
class LocalVaultKeyringTest : public ::testing::Test
{
protected:
    // The skip returns from SetUp before deleteAll(), so a keyring other than the private one is
    // not emptied. Clearing is needed because items in a keyring outlive the process that wrote
    // them.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("SORVANTIK_PRIVATE_KEYRING")) {
            GTEST_SKIP() << "needs the private keyring of run_with_private_keyring.sh";
        }
        awaited(storage->deleteAll());
    }

    // `storage` and `prefsStore` must stay declared before `vault`, whose initialiser uses both.
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(std::make_shared<SecretServiceStore>());
    std::shared_ptr<test::InMemoryKeyValueStore> prefsStore = std::make_shared<test::InMemoryKeyValueStore>();
    LocalVaultService vault{std::make_shared<KeyManagementService>(KeyManagementService::cheapParams()),
                            storage,
                            std::make_shared<AppPrefs>(prefsStore),
                            std::make_shared<test::FakeBiometrics>(),
                            std::make_shared<PlatformSecureStorageDurability>(),
                            nullptr,
                            std::make_shared<SystemClock>()};
};

// Every outcome but VaultOpened gives an empty array, which never equals the 32-byte key, so a
// refused unlock fails the comparison.
QByteArray openedKey(VaultUnlock outcome)
{
    auto* opened = std::get_if<VaultOpened>(&outcome);
    return opened ? QByteArray(opened->dek.bytes()) : QByteArray();
}

TEST_F(LocalVaultKeyringTest, EnrolUnlockChangePinAndDisable)
{
    const QByteArray dek(32, '\x5a');
    // The key starts out stored directly, as Base64. Enrolling must take that copy away, and
    // disabling must put the same text back.
    awaited(storage->saveDek(QString::fromLatin1(dek.toBase64())));
    ASSERT_TRUE(std::holds_alternative<VaultChanged>(awaited(vault.enroll(
        dek, QStringLiteral("135790"), [] { return true; }, false))));
    EXPECT_EQ(awaited(storage->getDek()), std::nullopt);
    EXPECT_EQ(openedKey(awaited(vault.unlockWithPin(QStringLiteral("135790")))), dek);

    ASSERT_TRUE(std::holds_alternative<VaultChanged>(
        awaited(vault.changePin(QStringLiteral("135790"), QStringLiteral("246801")))));
    // The old PIN is refused while the new one opens the same key: changing the PIN does not
    // replace the data key.
    EXPECT_TRUE(std::holds_alternative<WrongPin>(awaited(vault.unlockWithPin(QStringLiteral("135790")))));
    EXPECT_EQ(openedKey(awaited(vault.unlockWithPin(QStringLiteral("246801")))), dek);

    // A fresh service reads what the keychain holds, not a cache.
    auto reread = std::make_shared<SecureStorageService>(std::make_shared<SecretServiceStore>());
    EXPECT_TRUE(awaited(reread->getVault()).has_value());

    ASSERT_TRUE(std::holds_alternative<VaultChanged>(awaited(vault.disable(QStringLiteral("246801")))));
    EXPECT_EQ(awaited(storage->getVault()), std::nullopt);
    EXPECT_EQ(awaited(storage->getDek()), QString::fromLatin1(dek.toBase64()));
    EXPECT_FALSE(vault.isLockEnabled());
}

}  // namespace
}  // namespace sorvantik
