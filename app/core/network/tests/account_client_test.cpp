/*
 * Runs the sign-in, recovery, account and consent calls against a test server that the whole suite
 * shares, and checks how each one ends. A test builds an AccountClient, usually signs in, arms a
 * fault for a path and runs the call; outcomeOf turns the result or exception into a word that can
 * sit in a table. The server's request log shows what was really sent, and the port's reports show
 * which refusals reached the sign-in side. Faults, reports and the log outlive a single call, so
 * tests clear them between cases wherever a leftover would blur the next check.
 */
#include "app/core/network/failures/api_exception.h"
#include "app/core/network/auth_api.h"
#include "app/core/network/consent_api.h"
#include "app/core/network/failures/crypto_bootstrap_conflict_exception.h"
#include "app/core/network/one_way_transport.h"
#include "app/core/network/failures/recovery_locked_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "app/core/network/failures/timeout_exception.h"
#include "app/core/network/user_api.h"
#include "tests/support/account_client.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

const QString& kEmail = test::kTeacherEmail;
const QString& kPassword = test::kTeacherPassword;

// The server is static and outlives each test, while the AccountClient is built inside the test
// body, so no token passes from one test to the next.
class AccountClientTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    // Destroys the server right after the suite's last test instead of leaving it to static
    // destruction at process exit.
    static void TearDownTestSuite() { s_server.reset(); }
    // WithoutATokenNothingIsSentAndOnlyTheAlarmReports relies on this reset for an empty request
    // log, because it does not clear the log itself.
    void SetUp() override { server().adminOk("POST", QStringLiteral("/admin/reset")); }

    // Dereferences the pointer unchecked, so it may be called only between SetUpTestSuite and
    // TearDownTestSuite.
    static test::AccountServer& server() { return *s_server; }

    // What an operation ended with, as one comparable word.
    template<typename T>
    static std::string outcomeOf(QCoro::Task<T> task)
    {
        // The first matching handler wins, so the general AppError handler has to stay last;
        // placed earlier, it would turn the more specific errors derived from it into "error ...".
        // An exception that matches no handler leaves the function and fails the test.
        try {
            // The branches not chosen are discarded at compile time, which is needed because a
            // void task has no value to test or compare.
            if constexpr (std::is_void_v<T>) {
                test::waitFor(std::move(task));
                return "done";
            } else if constexpr (std::is_same_v<T, bool>) {
                return test::waitFor(std::move(task)) ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::optional<Json>>) {
                // Only the presence of an object is told apart here; its content is not compared.
                return test::waitFor(std::move(task)) ? "body" : "none";
            } else {
                test::waitFor(std::move(task));
                return "value";
            }
        } catch (const RecoveryLockedException&) {
            return "locked";
        } catch (const CryptoBootstrapConflictException&) {
            return "conflict";
        } catch (const ServerUnavailableException& e) {
            return "unavailable " + std::to_string(e.statusCode());
        } catch (const ApiException& e) {
            // An ApiException that carries no status reads "api 0".
            return "api " + std::to_string(e.statusCode().value_or(0));
        } catch (const UnauthorizedException&) {
            return "unauthorized";
        } catch (const TimeoutException&) {
            return "timeout";
        } catch (const AppError& e) {
            return "error " + e.message().toStdString();
        }
    }

    // One call of each request kind: its path and what it ended with.
    struct Operation
    {
        // Handed to the server as a path prefix, so "/auth/web-login/submit/" also matches the
        // request with the session id behind it.
        const char* path;
        // Starts a fresh request on each invocation and blocks until it has ended, so one entry
        // can serve several statuses.
        std::function<std::string()> call;
    };
    // The lambdas keep references to `auth` and `user`, so both must outlive the returned map.
    static std::map<std::string, Operation> operationsOf(AuthApi& auth, UserApi& user)
    {
        // A well-formed UUID, since submitWebLogin throws ArgumentError for other text before
        // sending. It is local to this function, so the "submit" lambda captures it by value; a
        // reference would dangle once the map is returned.
        const QString sid = QStringLiteral("0b6a1c2e-3d4f-4a5b-8c6d-7e8f9a0b1c2d");
        return {
            {"salts", {"/auth/salts", [&] { return outcomeOf(auth.getSalts(kEmail)); }}},
            {"login",
             {"/auth/login",
              [&] { return outcomeOf(auth.login(kEmail, QStringLiteral("a2V5"), QStringLiteral("g"))); }}},
            {"verify",
             {"/auth/recovery/verify", [&] { return outcomeOf(auth.recoveryVerify(kEmail, QStringLiteral("a2V5"))); }}},
            {"reset", {"/auth/recovery/reset", [&] { return outcomeOf(auth.recoveryReset("t", "s", "h", "w")); }}},
            {"check", {"/auth/recovery/check", [&] { return outcomeOf(auth.recoveryCheck(QStringLiteral("a2V5"))); }}},
            {"rotate", {"/auth/recovery/rotate", [&] { return outcomeOf(auth.recoveryRotate("h", "w", "k")); }}},
            {"reauth", {"/auth/reauth/check", [&] { return outcomeOf(auth.reauthCheck(QStringLiteral("h"))); }}},
            {"bootstrap", {"/auth/crypto-bootstrap", [&] { return outcomeOf(auth.cryptoBootstrap("p", "r", "k")); }}},
            {"password", {"/auth/change-password", [&] { return outcomeOf(auth.changePassword("o", "s", "h", "w")); }}},
            {"spawn", {"/auth/sessions/spawn", [&] { return outcomeOf(auth.spawnWebSession()); }}},
            {"submit", {"/auth/web-login/submit/", [&, sid] { return outcomeOf(auth.submitWebLogin("p", "k", sid)); }}},
            {"status", {"/auth/status", [&] { return outcomeOf(user.getUserStatus()); }}},
            {"onboarding", {"/auth/complete-onboarding", [&] { return outcomeOf(user.completeOnboarding()); }}},
            {"canary",
             {"/auth/encryption-check", [&] { return outcomeOf(user.setEncryptionCheck(QStringLiteral("c"))); }}},
        };
    }

private:
    static inline std::unique_ptr<test::AccountServer> s_server;
};

TEST_F(AccountClientTest, EachOperationMapsTheStatusesItKnowsAndNoOthers)
{
    test::AccountClient account(server());
    account.addAccount(kEmail, kPassword);
    account.signIn(kEmail, kPassword);
    AuthApi auth(account.client);
    UserApi user(account.client);
    const std::map<std::string, Operation> operations = operationsOf(auth, user);
    // The same status means different things per call: 429 is "unavailable 429" for salts, "none"
    // for verify and "locked" for check. Nor is 200 a general success: reset wants 204 and yields
    // "false" for 200, while submit wants 200 and fails with 204.
    const struct
    {
        const char* operation;
        int status;
        const char* outcome;
    } cases[] = {
        {"salts", 200, "body"},
        {"salts", 404, "none"},
        {"salts", 429, "unavailable 429"},
        {"salts", 503, "unavailable 503"},
        {"login", 200, "body"},
        {"login", 401, "none"},
        {"login", 429, "unavailable 429"},
        {"verify", 200, "body"},
        {"verify", 429, "none"},
        {"reset", 204, "true"},
        {"reset", 200, "false"},
        {"check", 204, "true"},
        {"check", 200, "api 200"},
        {"check", 422, "false"},
        {"check", 429, "locked"},
        {"check", 500, "api 500"},
        {"rotate", 204, "true"},
        {"rotate", 422, "false"},
        {"rotate", 429, "locked"},
        {"reauth", 204, "true"},
        {"reauth", 422, "false"},
        {"bootstrap", 204, "done"},
        {"bootstrap", 200, "api 200"},
        {"bootstrap", 409, "conflict"},
        {"password", 204, "true"},
        {"password", 401, "false"},
        {"password", 403, "api 403"},
        {"spawn", 200, "value"},
        {"spawn", 500, "api 500"},
        {"submit", 200, "done"},
        {"submit", 204, "error Server meldet Fehler: 204"},
        {"submit", 401, "error Server meldet Fehler: 401"},
        {"status", 200, "body"},
        {"status", 500, "none"},
        {"onboarding", 204, "done"},
        {"onboarding", 200, "error Onboarding-Abschluss fehlgeschlagen (HTTP 200)"},
        {"canary", 204, "done"},
        {"canary", 500, "error Canary-Anlage fehlgeschlagen (HTTP 500)"},
    };
    for (const auto& c : cases) {
        // at() throws for a name that is not in the map, so a misspelled row fails instead of
        // adding an empty operation.
        const Operation& operation = operations.at(c.operation);
        Json respond = {{"status", c.status}};
        // One body with both a token and a salt serves all rows with status 200, whichever of the
        // two a call reads.
        if (c.status == 200) {
            respond["body"] = {{"access_token", "t"}, {"salt", "AAAAAAAAAAAAAAAAAAAAAA=="}};
        }
        server().fault({{"path_prefix", operation.path}}, {{"respond", respond}});
        EXPECT_EQ(operation.call(), c.outcome) << c.operation << " " << c.status;
        // Removed before the next row, since several rows share a path and an old fault could
        // still answer for the new one.
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
    }
    // The rows with 401 and 403 matter here: login, password and submit turn them into outcomes of
    // their own, and none of them may be reported as a lost session.
    EXPECT_TRUE(account.port->reports.empty()) << "no case above ends the session";
}

TEST_F(AccountClientTest, NoRequestFollowsARedirectAndTheAddressItNamesHearsNothing)
{
    QTcpServer elsewhere;
    // Port 0 lets the system choose a free port, which the redirect target then names.
    ASSERT_TRUE(elsewhere.listen(QHostAddress::LocalHost, 0));
    int reached = 0;
    QObject::connect(&elsewhere, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is drained each time
        // to keep the count exact.
        while (QTcpSocket* socket = elsewhere.nextPendingConnection()) {
            ++reached;
            socket->deleteLater();
        }
    });
    const std::string target =
        QStringLiteral("http://127.0.0.1:%1/abgefangen").arg(elsewhere.serverPort()).toStdString();

    test::AccountClient account(server());
    account.addAccount(kEmail, kPassword);
    account.signIn(kEmail, kPassword);
    AuthApi auth(account.client);
    UserApi user(account.client);
    ConsentApi consent(account.client);
    std::map<std::string, Operation> operations = operationsOf(auth, user);
    // Consent belongs to a third API class that operationsOf does not take, so it joins the map
    // here.
    operations.emplace("consent", Operation{"/auth/consent", [&] {
                                                return outcomeOf(consent.acceptConsent(QStringLiteral("2025-01-01"),
                                                                                       QStringLiteral("2025-01-01")));
                                            }});
    // "error " is the prefix outcomeOf gives a plain AppError, so the comparison covers both the
    // kind of exception and its exact text.
    const std::string refused = "error " + OneWayTransport::kRedirectRefused.toStdString();
    // 307 and 308 ask a client to repeat the request with its method and body, so following one
    // would hand the posted data to the other address.
    for (const int status : {301, 302, 307, 308}) {
        for (const auto& [name, operation] : operations) {
            server().fault({{"path_prefix", operation.path}},
                           {{"respond", {{"status", status}, {"headers", {{"Location", target}}}}}});
            EXPECT_EQ(operation.call(), refused) << name << " " << status;
            server().adminOk("DELETE", QStringLiteral("/admin/faults"));
        }
        // The sign-out swallows every failure; it must not follow either.
        server().fault({{"path", "/auth/logout"}},
                       {{"respond", {{"status", status}, {"headers", {{"Location", target}}}}}});
        EXPECT_EQ(outcomeOf(auth.logout()), "done") << status;
        server().adminOk("DELETE", QStringLiteral("/admin/faults"));
    }
    // New connections are announced through the event loop; without this turn the counter could
    // still be 0 although a connection was already waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(account.port->reports.empty()) << "a refused redirect does not end the session";
}

TEST_F(AccountClientTest, RefusedTokensReachTheSignInPortWithTheMarkTakenAtAuthorize)
{
    test::AccountClient account(server());
    const QString accountId = account.addAccount(kEmail, kPassword);
    const QString token = account.signIn(kEmail, kPassword);
    UserApi user(account.client);
    // The detail picks the code only together with 401: "credentials_changed" gives
    // credentialsChanged there but tokenInvalid with 403. An unknown detail, an empty body and
    // text that is no JSON also end as tokenInvalid.
    const struct
    {
        int status;
        const char* body;
        AuthFailureCode code;
    } cases[] = {
        {401, R"({"detail":"session_revoked_device"})", AuthFailureCode::revokedDevice},
        {401, R"({"detail":"session_revoked_all"})", AuthFailureCode::revokedAll},
        {401, R"({"detail":"credentials_changed"})", AuthFailureCode::credentialsChanged},
        {401, R"({"detail":"session_revoked"})", AuthFailureCode::sessionRevoked},
        {401, R"({"detail":"token_expired"})", AuthFailureCode::tokenInvalid},
        {401, "", AuthFailureCode::tokenInvalid},
        {401, "kein json", AuthFailureCode::tokenInvalid},
        {403, R"({"detail":"credentials_changed"})", AuthFailureCode::tokenInvalid},
    };
    for (const auto& c : cases) {
        // Emptied per case so that the size check below counts this case's report alone.
        account.port->reports.clear();
        // Copied before the request starts, because the report has to carry the mark that was
        // current when the call was authorized.
        const SignInMark taken = *account.port->current;
        // "body_raw" takes the body as text, which lets the table include an answer that is not
        // valid JSON.
        server().fault({{"path", "/auth/status"}}, {{"respond", {{"status", c.status}, {"body_raw", c.body}}}});
        EXPECT_EQ(outcomeOf(user.getUserStatus()), "unauthorized") << c.body;
        ASSERT_EQ(account.port->reports.size(), 1u) << c.body;
        EXPECT_EQ(account.port->reports[0].code, c.code) << c.body;
        EXPECT_EQ(account.port->reports[0].mark, taken);
        EXPECT_EQ(account.port->reports[0].token, token);
    }

    // The real server's answer after an operator revoked the device.
    account.port->reports.clear();
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
                     {{"scope", "device"}, {"client_id", "geraet-1"}, {"detail", "session_revoked_device"}});
    // The temporary AuthApi lives until the end of the full expression, and outcomeOf waits for
    // the task within it, so the coroutine never outlives its object.
    EXPECT_EQ(outcomeOf(AuthApi(account.client).recoveryCheck(QStringLiteral("a2V5"))), "unauthorized");
    ASSERT_EQ(account.port->reports.size(), 1u);
    EXPECT_EQ(account.port->reports[0].code, AuthFailureCode::revokedDevice);
}

TEST_F(AccountClientTest, WithoutATokenNothingIsSentAndOnlyTheAlarmReports)
{
    test::AccountClient account(server());
    AuthApi auth(account.client);
    // Caught by hand because outcomeOf would reduce both exceptions to "unauthorized", and here
    // the texts must differ.
    try {
        test::waitFor(auth.recoveryCheck(QStringLiteral("a2V5")));
        ADD_FAILURE() << "no token, no check";
    } catch (const UnauthorizedException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Login-Token für die Wörter-Prüfung."));
    }
    // recoveryCheck throws its own message for a missing token and leaves the port alone, whereas
    // spawnWebSession below produces one tokenInvalid report.
    EXPECT_TRUE(account.port->reports.empty());
    try {
        test::waitFor(auth.spawnWebSession());
        ADD_FAILURE() << "no token, no web session";
    } catch (const UnauthorizedException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Token gefunden"));
    }
    ASSERT_EQ(account.port->reports.size(), 1u);
    EXPECT_EQ(account.port->reports[0].code, AuthFailureCode::tokenInvalid);
    // A missing token is no error for these two: the status comes back empty and the sign-out
    // simply finishes.
    EXPECT_EQ(outcomeOf(UserApi(account.client).getUserStatus()), "none");
    EXPECT_EQ(outcomeOf(auth.logout()), "done");
    EXPECT_TRUE(server().adminOk("GET", QStringLiteral("/admin/requests?since=0")).empty());
}

TEST_F(AccountClientTest, AWebLoginCodeThatIsNoUuidNeverReachesThePath)
{
    test::AccountClient account(server());
    account.addAccount(kEmail, kPassword);
    account.signIn(kEmail, kPassword);
    // Cleared after signing in, so that anything the sign-in may have logged does not count in the
    // final check.
    server().adminOk("DELETE", QStringLiteral("/admin/requests"));
    // The second value starts with a valid UUID, so a check of the beginning alone would let the
    // extra path segment through.
    for (const QString& sid : {QStringLiteral("../status"), QStringLiteral("0b6a1c2e-3d4f-4a5b-8c6d-7e8f9a0b1c2d/x"),
                               QStringLiteral("abc"), QString()}) {
        EXPECT_THROW(test::waitFor(AuthApi(account.client).submitWebLogin("p", "k", sid)), ArgumentError)
            << sid.toStdString();
    }
    EXPECT_TRUE(server().adminOk("GET", QStringLiteral("/admin/requests?since=0")).empty());
}

TEST_F(AccountClientTest, AHeldRequestEndsAtTheDeadlineAndALostSignOutIsSwallowed)
{
    // The short durations let the held request run into its deadline within a fraction of a
    // second.
    test::AccountClient account(server(), {std::chrono::milliseconds(300), std::chrono::milliseconds(200)});
    account.addAccount(kEmail, kPassword);
    account.signIn(kEmail, kPassword);
    server().fault({{"path", "/auth/status"}}, {{"hang", true}});
    EXPECT_EQ(outcomeOf(UserApi(account.client).getUserStatus()), "timeout");
    server().fault({{"path", "/auth/logout"}, {"times", -1}}, {{"drop", true}});
    EXPECT_EQ(outcomeOf(AuthApi(account.client).logout()), "done");
    // Lets go of the request still held by "hang", because the server goes on to serve other
    // tests.
    server().adminOk("POST", QStringLiteral("/admin/faults/release"));
}

TEST_F(AccountClientTest, SignInAgainstTheRealServer)
{
    test::AccountClient account(server());
    // The account is given wrapped keys so that the sign-in answer has a known
    // "encrypted_dek_password" to compare.
    account.addAccount(kEmail, kPassword,
                       {{"encrypted_dek_password", "p"}, {"encrypted_dek_recovery", "r"}, {"recovery_auth_key", "k"}});
    AuthApi auth(account.client);
    const auto salts = test::waitFor(auth.getSalts(kEmail));
    ASSERT_TRUE(salts);
    // The key is derived from the password and the salt the server just sent, so the login
    // succeeds only if both sides agree on the derivation.
    const LoginKeys keys =
        test::waitFor(account.kms.deriveLoginKeys(kPassword, QString::fromStdString((*salts)["salt"])));
    const auto signedIn = test::waitFor(auth.login(kEmail, keys.authKey, QStringLiteral("geraet-9")));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ((*signedIn)["encrypted_dek_password"], "p");
    // Read before the refused login at the end, which would otherwise become the last entry of the
    // log.
    const Json log = server().adminOk("GET", QStringLiteral("/admin/requests?since=0"));
    EXPECT_EQ(log.back()["body"]["device_label"], "Linux (App)");
    EXPECT_EQ(log.back()["body"]["client_id"], "geraet-9");
    // A wrong key gives an empty result rather than an exception, matching the "login" row with
    // 401 above.
    EXPECT_FALSE(test::waitFor(auth.login(kEmail, QStringLiteral("ZmFsc2No"), QStringLiteral("geraet-9"))));
}

}  // namespace
}  // namespace sorvantik
