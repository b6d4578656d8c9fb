#include "app/core/auth/device_lock_controller.h"
#include "app/core/auth/device_lock_store.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/network/user_api.h"
#include "app/core/security/vault_results.h"
#include "app/core/teardown/local_sign_out.h"
#include "packages/crypto/secure_memory.h"
#include "tests/support/heap_scan.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>

namespace sorvantik {
namespace {

const QString kWords = QStringLiteral("abandon ability able about above absent absorb abstract absurd abuse access "
                                      "accident");
const QString kPin = QStringLiteral("482913");

// The account's data key as the three forms a copy of it takes in memory: its bytes, its Base64
// as bytes (UTF-8, Latin-1) and its Base64 as a QString's UTF-16. The test itself keeps them only
// masked.
class SessionKeyMemoryTest : public test::SignInTest
{
protected:
    // An account whose key exists, in clear, only while it is wrapped for the server.
    void addAccountWithFreshKey()
    {
        m_salt = kms->generateSalt();
        const LoginKeys login = test::waitFor(kms->deriveLoginKeys(test::kTeacherPassword, m_salt));
        RecoveryKeys recovery = test::waitFor(kms->deriveRecoveryKeys(kWords));
        QByteArray dek = kms->generateDek();
        const nlohmann::ordered_json keys = {
            {"encrypted_dek_password", kms->encryptDEK(dek, login.kek).toStdString()},
            {"encrypted_dek_recovery", kms->encryptDEK(dek, recovery.encryptionKey).toStdString()},
            {"recovery_auth_key", recovery.authKey.toStdString()}};
        addAccountWith(test::kTeacherEmail, true, keys, login.authKey);

        QByteArray base64 = dek.toBase64();
        QString text = QString::fromLatin1(base64);
        QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        secureWipe(text);
        m_needles = {test::MaskedNeedle::takeFrom(dek), test::MaskedNeedle::takeFrom(base64),
                     test::MaskedNeedle::takeFrom(utf16)};
    }

    // "bytes base64 utf16" counts of the key's copies in memory.
    std::string copiesInMemory() const
    {
        const QList<int> counts = test::heapOccurrences(m_needles);
        return std::to_string(counts[0]) + " " + std::to_string(counts[1]) + " " + std::to_string(counts[2]);
    }

    void signInAndAwaitSession()
    {
        test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
        ASSERT_FALSE(authState().hasError()) << authErrorText().toStdString();
        ASSERT_TRUE(openSession());
        // The session's encryption is in use, as when the first screen reads the register.
        openSession()->read(dataEncryptionServiceProvider);
    }

    // Lets the closed container go: the next frames end and the deferred deletions run.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            test::waitFor(QCoro::sleepFor(std::chrono::milliseconds(20)));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QList<test::MaskedNeedle> m_needles;
};

TEST_F(SessionKeyMemoryTest, NoCopyOfTheDataKeyStaysInMemoryAfterALockASignOutOrA401)
{
    enum class Ending { lock, signOut, unauthorized };
    const struct
    {
        const char* name;
        Ending ending;
    } cases[] = {{"signOut", Ending::signOut}, {"401", Ending::unauthorized}, {"lock", Ending::lock}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        addAccountWithFreshKey();
        ASSERT_EQ(copiesInMemory(), "0 0 0") << "before the sign-in";

        signInAndAwaitSession();
        // The scan sees the session's own holder: the key is in memory while the session is open.
        EXPECT_NE(copiesInMemory().substr(0, 2), "0 ");

        switch (c.ending) {
        case Ending::lock: {
            const auto vault = root().read(localVaultServiceProvider);
            const auto lock = root().notifier(deviceLockControllerProvider);
            const LocalVaultService::StillSignedIn stillSignedIn = [] { return true; };
            test::waitFor(vault->enroll(openSession()->read(dekProvider)->bytes(), kPin, stillSignedIn, false));
            // The fixture's vault only records its flag; the app's tells the device lock.
            followLockFlag(vault->isLockEnabled());
            test::waitFor(lock->lock(nullptr));
            settle();
            // Unlocking and locking again leaves no more behind than the first lock.
            VaultUnlock unlocked = test::waitFor(vault->unlockWithPin(kPin));
            auto* opened = std::get_if<VaultOpened>(&unlocked);
            ASSERT_NE(opened, nullptr);
            const UnlockOutcome outcome = test::waitFor(lock->markUnlocked(std::move(opened->dek)));
            ASSERT_TRUE(std::holds_alternative<UnlockOpened>(outcome));
            ASSERT_TRUE(openSession());
            openSession()->read(dataEncryptionServiceProvider);
            test::waitFor(lock->lock(nullptr));
            break;
        }
        case Ending::signOut:
            test::waitFor(completeLocalSignOut(root()));
            break;
        case Ending::unauthorized:
            server().fault({{"path", "/auth/status"}},
                           {{"respond", {{"status", 401}, {"body_raw", R"({"detail":"credentials_changed"})"}}}});
            EXPECT_THROW(test::waitFor(openSession()->read(userApiProvider)->getUserStatus()), UnauthorizedException);
            break;
        }
        ASSERT_TRUE(test::waitUntil([&] { return !openSession(); }, 10000));
        settle();
        EXPECT_EQ(copiesInMemory(), "0 0 0");
    }
}

}  // namespace
}  // namespace sorvantik
