/*
 * Exercises the account rules over HTTP: what the status reports, how legal versions and locks
 * restrict an account, and what recovery and key changes do to its credentials. Each test adds its
 * own account and tells one story in which later requests depend on the state left by earlier
 * ones, so the order of the calls matters. The operator's side goes through the /admin routes,
 * which publish legal versions, set a lock or move the server's clock. Checks of the outcome
 * mostly read the status again instead of relying on the answer to the change.
 */
#include "server/tests/server_fixture.h"

namespace sorvantik::server::test {
namespace {

using AccountRulesTest = ServerFixture;

// Asks the server anew on each call, so that a test can compare the state before and after a
// request with the same token.
Json statusOf(const QString& token)
{
    return ServerFixture::call("GET", QStringLiteral("/auth/status"), token).json();
}

TEST_F(AccountRulesTest, TheStatusCarriesAllEightKeysAndFollowsTheFlags)
{
    addAccount();
    const QString access = token();
    const Json before = statusOf(access);
    const std::vector<std::string> keys = {
        "has_completed_onboarding", "recovery_verified", "encryption_check",       "access",
        "consent_required",         "privacy_notice",    "deletion_scheduled_for", "email"};
    std::vector<std::string> got;
    for (const auto& [key, value] : before.items()) {
        got.push_back(key);
    }
    // Compares the lists element by element: a missing key, an additional one or a different order
    // fails.
    EXPECT_EQ(got, keys);
    EXPECT_EQ(before["access"], "full");
    EXPECT_EQ(before["email"], kEmail.toStdString());

    EXPECT_EQ(call("POST", QStringLiteral("/auth/complete-onboarding"), access).status, 204);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/encryption-check"), access, {{"encryption_check", "kanarie"}}).status,
              204);
    // Read with the token from before the two changes, so the flags must come from the account and
    // not from the time of login.
    const Json after = statusOf(access);
    EXPECT_TRUE(after["has_completed_onboarding"].get<bool>());
    EXPECT_EQ(after["encryption_check"], "kanarie");
}

TEST_F(AccountRulesTest, ConsentIsRefusedWithTheServersVersionsUntilTheyMatch)
{
    addAccount();
    const QString access = token();
    // Publishing versions the account has not agreed to is enough to make it read-only; the user
    // has done nothing in between.
    server().adminOk("POST", QStringLiteral("/admin/legal"),
                     {{"terms", "2026-02-01"}, {"privacy", "2026-02-01"}, {"impressum", "2026-01-15"}});
    const Json pending = statusOf(access);
    EXPECT_EQ(pending["access"], "readonly");
    EXPECT_TRUE(pending["consent_required"].get<bool>());
    EXPECT_FALSE(pending["privacy_notice"].get<bool>());

    // Only the terms are out of date here; the privacy version matches. One mismatch refuses the
    // whole consent.
    const HttpResult refused = call("POST", QStringLiteral("/auth/consent"), access,
                                    {{"terms_version", "2026-01-01"}, {"privacy_version", "2026-02-01"}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(detailOf(refused), "legal_version_mismatch");
    EXPECT_EQ(refused.header("X-Terms-Version"), "2026-02-01");
    EXPECT_EQ(refused.header("X-Privacy-Version"), "2026-02-01");
    // The refusal names the impressum's version as well, although the request did not mention it.
    EXPECT_EQ(refused.header("X-Impressum-Version"), "2026-01-15");
    EXPECT_EQ(statusOf(access)["access"], "readonly");

    const HttpResult accepted = call("POST", QStringLiteral("/auth/consent"), access,
                                     {{"terms_version", "2026-02-01"}, {"privacy_version", "2026-02-01"}});
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.json()["access"], "full");
    EXPECT_FALSE(accepted.json()["consent_required"].get<bool>());
}

TEST_F(AccountRulesTest, ANewPrivacyNoticeNeedsOnlyAnAcknowledgementUnlessConsentIsAskedFor)
{
    addAccount();
    const QString access = token();
    // A new privacy version alone leaves access full and only raises the notice.
    server().adminOk("POST", QStringLiteral("/admin/legal"), {{"privacy", "2026-03-01"}});
    EXPECT_EQ(statusOf(access)["access"], "full");
    EXPECT_TRUE(statusOf(access)["privacy_notice"].get<bool>());
    // This call sends only the switch. The version published before stays in force, as the consent
    // to 2026-03-01 below shows, and the same version now makes the account read-only.
    server().adminOk("POST", QStringLiteral("/admin/legal"), {{"privacy_requires_consent", true}});
    EXPECT_EQ(statusOf(access)["access"], "readonly");
    // No terms_version is sent: this test publishes none, and the privacy version alone brings
    // full access back and clears the notice.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/consent"), access, {{"privacy_version", "2026-03-01"}}).status, 200);
    EXPECT_EQ(statusOf(access)["access"], "full");
    EXPECT_FALSE(statusOf(access)["privacy_notice"].get<bool>());
}

TEST_F(AccountRulesTest, FiveWrongChecksLockTheBucketForTheRestOfTheWindow)
{
    addAccount();
    const QString access = token();
    const Json wrong = {{"recovery_auth_key", "ZmFsc2No"}};
    // The fifth wrong key still gets 422. The lock shows from the sixth request on, which gets 429
    // although its key is right.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/check"), access, wrong).status, 422) << i;
    }
    const Json right = {{"recovery_auth_key", kRecoveryKey.toStdString()}};
    const HttpResult locked = call("POST", QStringLiteral("/auth/recovery/check"), access, right);
    EXPECT_EQ(locked.status, 429);
    // 900 seconds are the same 15 minutes by which the clock is moved below.
    EXPECT_EQ(locked.header("Retry-After"), "900");
    // The password check shares the bucket.
    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/reauth/check"), access, {{"auth_hash", kAuthKey.toStdString()}}).status,
        429);

    // Moves the server's clock by 15 * 60 * 1000 = 900000 ms instead of waiting. The same request
    // that was locked out then passes and also sets recovery_verified.
    server().adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", 15 * 60 * 1000}});
    EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/check"), access, right).status, 204);
    EXPECT_TRUE(statusOf(access)["recovery_verified"].get<bool>());
}

TEST_F(AccountRulesTest, AnOperatorLockAnswers429WithItsSeconds)
{
    const QString accountId = addAccount();
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/lock").arg(accountId),
                     {{"bucket", "login"}, {"seconds", 120}});
    // Logs in with the fixture's default credentials, so the 429 comes from the operator's lock
    // and not from a wrong password.
    const HttpResult result = login();
    EXPECT_EQ(result.status, 429);
    EXPECT_EQ(result.header("Retry-After"), "120");
    EXPECT_EQ(server().adminOk("GET", QStringLiteral("/admin/accounts/%1").arg(accountId))["locks"]["login"], 120);
}

TEST_F(AccountRulesTest, RecoveryHandsOutOneSingleUseTokenAndEndsEverySession)
{
    addAccount();
    const QString access = token();
    // Sends no access token, since recovery is for someone who cannot log in. The address has
    // outer spaces and mixed case, and the 200 below shows that the account is found all the same.
    const auto verify = [](const QString& key) {
        return sorvantik::test::httpRequest(
            "POST", server().url(QStringLiteral("/auth/recovery/verify")),
            QByteArray::fromStdString(
                Json({{"email", " LehrKraft@Schule.de "}, {"recovery_auth_key", key.toStdString()}}).dump()));
    };
    EXPECT_EQ(verify(QStringLiteral("ZmFsc2No")).status, 401);
    const HttpResult verified = verify(kRecoveryKey);
    // Must stop here on failure, because the reset below is built from this answer's
    // recovery_token.
    ASSERT_EQ(verified.status, 200);
    EXPECT_EQ(verified.json()["encrypted_dek_recovery"], "dek-unter-woertern");
    const Json reset = {{"recovery_token", verified.json()["recovery_token"]},
                        {"salt", "DwAODQwLCgkIBwYFBAMCAQ=="},
                        {"auth_hash", "bmV1ZXMtcGFzc3dvcnQ="},
                        {"encrypted_dek_password", "dek-unter-neuem-passwort"}};
    const auto resetWith = [](const Json& body) {
        return sorvantik::test::httpRequest("POST", server().url(QStringLiteral("/auth/recovery/reset")),
                                            QByteArray::fromStdString(body.dump()));
    };
    EXPECT_EQ(resetWith(reset).status, 204);
    // The same body again: only the spent token can make the difference between 204 and 401.
    EXPECT_EQ(resetWith(reset).status, 401);
    // The access token from before the reset is turned away with the reason, not just with a
    // status.
    EXPECT_EQ(detailOf(call("GET", QStringLiteral("/auth/status"), access)), "credentials_changed");
    EXPECT_EQ(login().status, 401);
    const HttpResult again = login(kEmail, QStringLiteral("bmV1ZXMtcGFzc3dvcnQ="));
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["encrypted_dek_password"], "dek-unter-neuem-passwort");
    // Expected true although this test never calls the check route.
    EXPECT_TRUE(statusOf(QString::fromStdString(again.json()["access_token"]))["recovery_verified"].get<bool>());
}

TEST_F(AccountRulesTest, KeysAreSetUpOnceAndTheWordsChangeOnlyWithThePassword)
{
    // The false must leave the account without keys, or the first bootstrap would already get the
    // 409 meant for the second.
    addAccount(kEmail, false);
    const QString access = token();
    const Json keys = {{"encrypted_dek_password", "p"},
                       {"encrypted_dek_recovery", "r"},
                       {"recovery_auth_key", kRecoveryKey.toStdString()}};
    EXPECT_EQ(call("POST", QStringLiteral("/auth/crypto-bootstrap"), access, keys).status, 204);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/crypto-bootstrap"), access, keys).status, 409);
    // Setting the keys up does not count as a proof that the user has the words.
    EXPECT_FALSE(statusOf(access)["recovery_verified"].get<bool>());

    const QString newKey = QStringLiteral("bmV1ZS13b2VydGVy");
    const Json rotateWrong = {
        {"encrypted_dek_recovery", "r2"}, {"recovery_auth_key", newKey.toStdString()}, {"auth_hash", "ZmFsc2No"}};
    EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/rotate"), access, rotateWrong).status, 422);
    // The old key still passes, so the refused rotation has replaced nothing.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/check"), access,
                   {{"recovery_auth_key", kRecoveryKey.toStdString()}})
                  .status,
              204);

    // A copy in which only the password differs, so the outcome of the two rotations depends on
    // that alone.
    Json rotate = rotateWrong;
    rotate["auth_hash"] = kAuthKey.toStdString();
    EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/rotate"), access, rotate).status, 204);
    // After the rotation the old key fails and the new one passes: the key is replaced, not added.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/recovery/check"), access,
                   {{"recovery_auth_key", kRecoveryKey.toStdString()}})
                  .status,
              422);
    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/recovery/check"), access, {{"recovery_auth_key", newKey.toStdString()}})
            .status,
        204);
}

}  // namespace
}  // namespace sorvantik::server::test
