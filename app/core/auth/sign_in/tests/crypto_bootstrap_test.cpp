/*
 * Takes an account without keys through its first key set-up against the account server: upload of
 * the wrapped keys, then a finish that opens the session. The fixture's sign-in leaves the set-up
 * pending, so each test starts with keys and recovery words held by the bootstrap service. A test
 * then runs the upload and the finish singly on that service, or both through the controller. The
 * server's account, its request count and what the service still holds show how far a failed run
 * got.
 */
#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/network/failures/crypto_bootstrap_conflict_exception.h"

namespace sorvantik {
namespace {

class CryptoBootstrapTest : public test::SignInTest
{
protected:
    void SetUp() override
    {
        test::SignInTest::SetUp();
        m_id = addKeylessAccount(test::kTeacherEmail, true);
        const LoginResult result = test::waitFor(auth()->login(test::kTeacherEmail, test::kTeacherPassword));
        // A fatal failure here skips the test body, so no test dereferences the keys or words of a
        // set-up that did not begin.
        ASSERT_EQ(result, LoginResult::cryptoPending);
    }

    void expectCleared()
    {
        EXPECT_FALSE(bootstrap()->kek());
        EXPECT_FALSE(bootstrap()->dek());
        EXPECT_FALSE(bootstrap()->words());
    }
    std::optional<QString> complete() { return test::waitFor(authController()->completeCryptoBootstrap()); }

    QString m_id;
};

TEST_F(CryptoBootstrapTest, BeginUploadAndFinalizeOpenTheSessionAndStoreTheCheckValue)
{
    // Copied now, because finalize() clears the service's key once the session has it.
    const QString dek = QString::fromLatin1(bootstrap()->dek()->toBase64());
    test::waitFor(bootstrap()->confirmAndUpload());
    // The server has the keys after the upload alone; the session needs finalize() as well.
    EXPECT_TRUE(account(m_id)["has_keys"]);
    test::waitFor(bootstrap()->finalize());
    ASSERT_TRUE(openSession());
    EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), dek);
    EXPECT_TRUE(account(m_id)["encryption_check"].is_string());
    expectCleared();
    // The password now unwraps the new data key.
    test::waitFor(controller()->closeAndWaitDisposed());
    EXPECT_EQ(test::waitFor(auth()->login(test::kTeacherEmail, test::kTeacherPassword)),
              LoginResult::successExistingUser);
    EXPECT_EQ(test::base64Of(openSession()->read(dekProvider)), dek);
}

TEST_F(CryptoBootstrapTest, AConflictClearsTheSetUp)
{
    server().fault({{"path", "/auth/crypto-bootstrap"}}, {{"respond", {{"status", 409}}}});
    // A conflict comes out as an exception, while the failures in the tests below come back as a
    // text.
    EXPECT_THROW(complete(), CryptoBootstrapConflictException);
    expectCleared();
    EXPECT_FALSE(openSession());
    try {
        test::waitFor(bootstrap()->finalize());
        ADD_FAILURE() << "finalize lief ohne Set-up";
    } catch (const StateError& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Kein laufender Krypto-Bootstrap (begin() fehlt)."));
    }
}

TEST_F(CryptoBootstrapTest, ARetryAfterAFailedFinishUploadsOnceAndTheShownWordsStayTheAccounts)
{
    const QString words = *bootstrap()->words();
    // Fails the finish, not the upload. The fault must be used up by the first complete(), or the
    // retry below would fail too.
    server().fault({{"path", "/auth/status"}}, {{"respond", {{"status", 500}}}});
    EXPECT_EQ(complete(), QStringLiteral("Systemfehler beim Einrichten: Verbindung zum Server-Status fehlgeschlagen. "
                                         "Bitte erneut versuchen."));
    EXPECT_TRUE(account(m_id)["has_keys"]);
    EXPECT_EQ(bootstrap()->words(), words);

    EXPECT_EQ(complete(), std::nullopt);
    // One request over both complete() calls: the retry goes straight to the finish.
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/crypto-bootstrap")), 1);
    EXPECT_TRUE(openSession());
    expectCleared();
    // The words copied before the failure must still open the account's recovery; a second set of
    // keys would have made them worthless.
    const RecoveryKeys recovery = test::waitFor(kms->deriveRecoveryKeys(words));
    EXPECT_TRUE(test::waitFor(root().read(authApiProvider)->recoveryCheck(recovery.authKey)));
}

TEST_F(CryptoBootstrapTest, ALostTokenFailsTheFinishAfterTheUpload)
{
    test::waitFor(bootstrap()->confirmAndUpload());
    test::waitFor(device.storage->deleteAuthToken());
    EXPECT_EQ(complete(), QStringLiteral("Systemfehler beim Einrichten: Kein Zugangs-Token für den "
                                         "Bootstrap-Abschluss – Re-Login nötig."));
    EXPECT_TRUE(account(m_id)["has_keys"]);
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/crypto-bootstrap")), 1);
    EXPECT_FALSE(openSession());
    EXPECT_TRUE(bootstrap()->words());
}

TEST_F(CryptoBootstrapTest, AFailingCheckValueEndpointStillEndsOpenAndCleared)
{
    // With -1 every try fails, so the check value stays null, yet the set-up counts as done.
    server().fault({{"path", "/auth/encryption-check"}, {"times", -1}}, {{"respond", {{"status", 500}}}});
    EXPECT_EQ(complete(), std::nullopt);
    EXPECT_TRUE(openSession());
    EXPECT_TRUE(account(m_id)["encryption_check"].is_null());
    expectCleared();
}

TEST_F(CryptoBootstrapTest, AnUploadWithoutBeginIsRefused)
{
    // Drops what the sign-in in SetUp began.
    bootstrap()->clear();
    try {
        test::waitFor(bootstrap()->confirmAndUpload());
        ADD_FAILURE() << "Upload ohne begin()";
    } catch (const StateError& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Kein laufender Krypto-Bootstrap (begin() fehlt)."));
    }
    EXPECT_EQ(requestsTo(QStringLiteral("/auth/crypto-bootstrap")), 0);
}

}  // namespace
}  // namespace sorvantik
