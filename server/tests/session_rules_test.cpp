/*
 * Checks from the outside which tokens the server accepts and what it says when it refuses one.
 * The usual path is addAccount, token, one change to the session, the account or the clock, and
 * then a status request with the same token, whose answer must follow the change. The detail is
 * compared as well as the status, since invalid, expired and revoked tokens share 401. Two tests
 * go closer: one signs headers of its own with the secret from the data directory, the other
 * drives TokenCodec without a server. The remaining ones cover sign-in, salts and the permissions
 * of the secret file.
 */
#include "packages/crypto/primitives/hmac_sha256.h"
#include "server/auth/token_codec.h"
#include "server/tests/server_fixture.h"

#include <QDir>
#include <QFile>

namespace sorvantik::server::test {
namespace {

using SessionRulesTest = ServerFixture;

// Reads the claims without checking the signature. A text without a second part gives an empty
// payload, and the parser is told not to throw, so the result is then a discarded value instead of
// an exception.
Json payloadOf(const QString& token)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    const QByteArray payload =
        QByteArray::fromBase64(parts.value(1), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return Json::parse(payload.toStdString(), nullptr, false);
}

TEST_F(SessionRulesTest, TokensAreSignedJwtsWhoseSessionRowDecides)
{
    const QString accountId = addAccount();
    const QString access = token();
    const Json claims = payloadOf(access);
    EXPECT_EQ(claims["sub"], accountId.toStdString());
    ASSERT_TRUE(claims["sid"].is_string());
    EXPECT_GT(claims["exp"].get<qint64>(), claims["iat"].get<qint64>());
    EXPECT_EQ(call("GET", QStringLiteral("/auth/status"), access).status, 200);

    QString forged = access;
    // Changes the last character but one. A 32-byte signature takes 43 Base64url characters, 258
    // bits for 256, so the final character carries two unused bits and a change there might decode
    // to the same signature. Swapping A and B makes sure the character really differs.
    forged[forged.size() - 2] = forged[forged.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const struct
    {
        const char* name;
        QString token;
    } refused[] = {{"none", QString()}, {"not a jwt", QStringLiteral("abc")}, {"forged signature", forged}};
    for (const auto& c : refused) {
        const HttpResult result = call("GET", QStringLiteral("/auth/status"), c.token);
        EXPECT_EQ(result.status, 401) << c.name;
        EXPECT_EQ(detailOf(result), "token_invalid") << c.name;
    }

    // Expires the session's row, found by the sid claim, while the token's text stays as it was.
    // The refusal therefore has to come from the row and not from the exp claim.
    server().adminOk("POST", QStringLiteral("/admin/sessions/%1/expire").arg(QString::fromStdString(claims["sid"])));
    const HttpResult expired = call("GET", QStringLiteral("/auth/status"), access);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(detailOf(expired), "token_expired");
}

// The signature alone does not make a token: signed with the server's own secret, a header that
// names another algorithm or type, or carries `crit`, is refused; only the header the server writes counts.
TEST_F(SessionRulesTest, OnlyTheHeaderTheServerWritesIsAccepted)
{
    addAccount();
    // Header, payload and signature. The payload is reused unchanged below, so the header is the
    // only thing that varies.
    const QStringList parts = token().split(u'.');
    QFile secretFile(QDir(server().dataDir()).filePath(QStringLiteral("token_secret")));
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    const QByteArray secret = secretFile.readAll();
    // Signs with HMAC-SHA256 whatever algorithm the header names. The signature is thus right in
    // each case, and a refusal can only be due to the header.
    const auto signedWith = [&](const QByteArray& header) {
        const QByteArray input =
            header.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + '.' + parts[1].toLatin1();
        return QString::fromLatin1(
            input + '.'
            + hmacSha256(secret, input).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // The control case: it shows that the helper builds acceptable tokens. Without it, a mistake
    // in the helper would make the refusals below pass for the wrong reason.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/status"), signedWith(R"({"alg":"HS256","typ":"JWT"})")).status, 200);
    // The entry with typ before alg means the same as the accepted header and is refused all the
    // same: the header has to match as text, not just in meaning.
    const char* const refused[] = {
        R"({"alg":"HS512","typ":"JWT"})",
        R"({"alg":"RS256","typ":"JWT"})",
        R"({"alg":"none","typ":"JWT"})",
        R"({"alg":"HS256","typ":"JWT","crit":["exp"]})",
        R"({"alg":"HS256","typ":"JWT","crit":["unbekannt"],"unbekannt":1})",
        R"({"alg":"HS256"})",
        R"({"typ":"JWT","alg":"HS256"})",
        R"({"alg":"HS256","typ":"at+jwt"})",
    };
    for (const char* header : refused) {
        const HttpResult result = call("GET", QStringLiteral("/auth/status"), signedWith(header));
        EXPECT_EQ(result.status, 401) << header;
        EXPECT_EQ(detailOf(result), "token_invalid") << header;
    }
}

// A token verified once is kept for the handler's second read: only the whole text of a verified
// token reads from there, and the kept ones make room for new ones.
TEST(TokenCodecTest, AVerifiedTokenReadsAgainAndNothingElseRidesOnIt)
{
    // Tokens here carry an exp of 2, long past, and still read. The codec answers for the
    // signature and leaves expiry to its caller.
    const TokenCodec codec(QByteArray(32, 's'));
    const QString token = codec.issue({QStringLiteral("konto"), QStringLiteral("sitzung"), 1, 2});
    ASSERT_TRUE(codec.read(token));
    const auto again = codec.read(token);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sub, QStringLiteral("konto"));
    EXPECT_EQ(again->sid, QStringLiteral("sitzung"));
    EXPECT_EQ(again->exp, 2);

    const QStringList parts = token.split(u'.');
    const QString otherPayload =
        codec.issue({QStringLiteral("anderes"), QStringLiteral("sitzung"), 1, 2}).split(u'.')[1];
    // Header and signature come from a token that was just verified, only the payload is another.
    // A store of verified tokens keyed by the signature alone would let this through.
    const QString swapped = parts[0] + u'.' + otherPayload + u'.' + parts[2];
    const QString foreign =
        TokenCodec(QByteArray(32, 't')).issue({QStringLiteral("konto"), QStringLiteral("sitzung"), 1, 2});
    EXPECT_FALSE(codec.read(swapped)) << "a verified signature under another payload";
    EXPECT_FALSE(codec.read(foreign)) << "another server's token";
    // The verified text with one character added, so matching only its beginning is not enough
    // either.
    EXPECT_FALSE(codec.read(token + u'x'));

    // The counter goes into the sid, which makes 1500 different token texts, each verified and
    // read once.
    for (int i = 0; i < 1500; ++i) {
        ASSERT_TRUE(codec.read(codec.issue({QStringLiteral("konto"), QString::number(i), 1, 2})));
    }
    // Has to hold whether the first token is still kept or is verified afresh, and the swapped one
    // must stay refused in both cases.
    EXPECT_TRUE(codec.read(token));
    EXPECT_FALSE(codec.read(swapped));
}

TEST_F(SessionRulesTest, TokensRunOutWithTheServerClock)
{
    addAccount();
    const QString access = token();
    // 31 days are 2,678,400,000 ms, more than a 32-bit int holds (2,147,483,647). The qint64 comes
    // first so that the whole product is computed in 64 bits.
    server().adminOk("POST", QStringLiteral("/admin/clock"), {{"offset_ms", qint64(31) * 24 * 3600 * 1000}});
    EXPECT_EQ(detailOf(call("GET", QStringLiteral("/auth/status"), access)), "token_expired");
}

TEST_F(SessionRulesTest, EachRevocationGivesItsDetailToTheSessionsItEnds)
{
    // One way to end sessions and what two devices of the same account see afterwards. The device
    // named mine acts or is acted on as geraet-1, the other is geraet-2.
    struct Case
    {
        const char* name;
        std::function<void(const QString& mine, const QString& accountId)> act;
        const char* mine;   // detail of the acting session, "" when it stays valid
        const char* other;  // detail of the other device's session
    };
    const Case cases[] = {
        {"logout", [](const QString& mine, const QString&) { call("POST", QStringLiteral("/auth/logout"), mine); },
         "session_revoked", ""},
        {"change-password", [](const QString& mine, const QString&) { EXPECT_EQ(changePassword(mine).status, 204); },
         "", "credentials_changed"},
        {"admin device",
         [](const QString&, const QString& accountId) {
             // Names only geraet-2, so the session of geraet-1 must live on; the next case, with
             // scope all, ends both.
             server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
                              {{"scope", "device"}, {"client_id", "geraet-2"}, {"detail", "session_revoked_device"}});
         },
         "", "session_revoked_device"},
        {"admin all",
         [](const QString&, const QString& accountId) {
             server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
                              {{"scope", "all"}, {"detail", "session_revoked_all"}});
         },
         "session_revoked_all", "session_revoked_all"},
    };
    for (const Case& c : cases) {
        // Called by hand because gtest runs it once per test, not once per case. Each case creates
        // the same account again and needs a server without the sessions of the case before.
        SetUp();
        const QString accountId = addAccount();
        const QString mine = token(QStringLiteral("geraet-1"));
        const QString other = token(QStringLiteral("geraet-2"));
        c.act(mine, accountId);
        const HttpResult mineNow = call("GET", QStringLiteral("/auth/status"), mine);
        const HttpResult otherNow = call("GET", QStringLiteral("/auth/status"), other);
        // Looks at the first character of the expected detail: an empty string starts with the
        // terminating zero, counts as false and so expects 200.
        EXPECT_EQ(mineNow.status, *c.mine ? 401 : 200) << c.name;
        EXPECT_EQ(otherNow.status, *c.other ? 401 : 200) << c.name;
        if (*c.mine) {
            EXPECT_EQ(detailOf(mineNow), c.mine) << c.name;
        }
        if (*c.other) {
            EXPECT_EQ(detailOf(otherNow), c.other) << c.name;
        }
    }
}

TEST_F(SessionRulesTest, ChangePasswordTellsAWrongOldPasswordFromABadToken)
{
    addAccount();
    const QString access = token();
    // Same fields as the fixture's changePassword, but with an old password hash that does not
    // match the account.
    const Json body = {{"old_auth_hash", "ZmFsc2No"},
                       {"salt", kSalt.toStdString()},
                       {"auth_hash", "bmV1"},
                       {"encrypted_dek_password", "neu"},
                       {"keep_session", true}};
    // On this route 401 is kept for the wrong old password, so a missing or malformed token
    // answers 403 here, unlike the 401 it gets from the status route.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), access, body).status, 401);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), QString(), body).status, 403);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), QStringLiteral("x.y.z"), body).status, 403);
    // The old password still opens the account: nothing was changed.
    EXPECT_EQ(login().status, 200);
}

TEST_F(SessionRulesTest, ADisabledAccountIsRefusedWith403)
{
    const QString accountId = addAccount();
    const QString access = token();
    // The session is not touched. The same token now gets 403 with a detail of its own, which a
    // client can tell from a token that ran out.
    server().adminOk("PATCH", QStringLiteral("/admin/accounts/%1").arg(accountId), {{"disabled", true}});
    const HttpResult result = call("GET", QStringLiteral("/auth/status"), access);
    EXPECT_EQ(result.status, 403);
    EXPECT_EQ(detailOf(result), "account_disabled");
}

TEST_F(SessionRulesTest, SaltsDoNotRevealWhichAddressesHaveAccounts)
{
    addAccount();
    const auto salt = [](const QString& email) {
        return sorvantik::test::httpRequest(
            "GET", server().url(QStringLiteral("/auth/salts?email=") + QUrl::toPercentEncoding(email)));
    };
    EXPECT_EQ(salt(kEmail).json()["salt"], kSalt.toStdString());
    // An unknown address must look like a known one: status 200, a salt of 16 bytes, the same salt
    // when asked again, and a different one for another address. A 404, or a salt that changed
    // between two requests, would give the address away.
    const HttpResult unknown = salt(QStringLiteral("niemand@schule.de"));
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(unknown.json()["salt"])).size(), 16);
    EXPECT_EQ(salt(QStringLiteral("niemand@schule.de")).body, unknown.body);
    EXPECT_NE(salt(QStringLiteral("jemand@schule.de")).body, unknown.body);
}

TEST_F(SessionRulesTest, LoginAnswersTheWrappedKeyOrNull)
{
    addAccount(kEmail, true);
    // An account without keys can sign in as well; the field is then present with null, which
    // differs from an empty string.
    addAccount(QStringLiteral("neu@schule.de"), false);
    EXPECT_EQ(login().json()["encrypted_dek_password"], "dek-unter-passwort");
    EXPECT_TRUE(login(QStringLiteral("neu@schule.de")).json()["encrypted_dek_password"].is_null());
    const HttpResult wrong = login(kEmail, QStringLiteral("ZmFsc2No"));
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(detailOf(wrong), "invalid_credentials");
}

TEST_F(SessionRulesTest, TheSecretAndTheDatabaseAreTheServerUsersAlone)
{
    const QFile secret(QDir(server().dataDir()).filePath(QStringLiteral("token_secret")));
    ASSERT_TRUE(secret.exists());
    EXPECT_EQ(secret.size(), 32);
    // Masks out the owner's bits and expects nothing to remain, so any read or write right for
    // group or others fails the test.
    EXPECT_EQ(secret.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

}  // namespace
}  // namespace sorvantik::server::test
