/*
 * Runs the push gateway and the ticket call against a test account server whose answers can be
 * replaced, dropped or held back, and checks what each one turns into. SetUp leaves a signed-in
 * account and an empty request log; a test then sets a fault, sends a push through outcomeOf and
 * compares the line it returns. The server is shared by the whole suite, so faults and recorded
 * requests are cleared by hand where a later step depends on it. The end of a session is also read
 * from the reports of the account's port.
 */
#include "app/core/network/failures/rate_limited_exception.h"
#include "app/core/network/sync_api.h"
#include "app/core/services/sync/api_sync_gateway.h"
#include "packages/sync/sync_transport_failure.h"
#include "tests/support/account_client.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = nlohmann::ordered_json;

// Bounds how long the hanging request below keeps the test waiting: 1.5 seconds.
constexpr std::chrono::milliseconds kShortDeadline{1500};

// A code without a case of its own also reads as tokenInvalid, so that text in a result does not
// prove the exact code. The refused-token test therefore compares the reported code itself as
// well.
const char* codeName(AuthFailureCode code)
{
    switch (code) {
    case AuthFailureCode::revokedDevice:
        return "revokedDevice";
    case AuthFailureCode::revokedAll:
        return "revokedAll";
    case AuthFailureCode::credentialsChanged:
        return "credentialsChanged";
    case AuthFailureCode::sessionRevoked:
        return "sessionRevoked";
    default:
        break;
    }
    return "tokenInvalid";
}

// One push as one comparable line.
std::string outcomeOf(SyncGateway& gateway, const Json& envelope)
{
    try {
        const SyncPushOutcome outcome = test::waitFor(gateway.push(SyncRequest{envelope}));
        return std::visit(
            [](const auto& value) -> std::string {
                using T = std::decay_t<decltype(value)>;
                // The branches are chosen at compile time, because the alternatives have different
                // members. The last one takes whatever type remains and needs a message and a code
                // from it, so a new alternative without these breaks the build instead of passing
                // unnoticed.
                if constexpr (std::is_same_v<T, SyncAccepted>) {
                    return "accepted";
                } else if constexpr (std::is_same_v<T, SyncPayloadTooLarge>) {
                    return "too large";
                } else if constexpr (std::is_same_v<T, SyncThrottled>) {
                    return value.retryAfter ? "throttled " + std::to_string(value.retryAfter->count()) : "throttled";
                } else if constexpr (std::is_same_v<T, SyncFormatRejected>) {
                    // The outcome carries its error as an exception_ptr, whose message can be read
                    // only by throwing it again.
                    try {
                        std::rethrow_exception(value.error);
                    } catch (const AppError& error) {
                        return "format rejected: " + error.message().toStdString();
                    }
                } else if constexpr (std::is_same_v<T, SyncRebuildRequired>) {
                    return "rebuild";
                } else if constexpr (std::is_same_v<T, SyncRestoreRequired>) {
                    return "restore";
                } else {
                    return "session: " + value.message.toStdString() + " " + codeName(value.code);
                }
            },
            outcome);
    } catch (const SyncTransportFailure&) {
        // The specific failures are caught before AppError, so that their kind is reported and not
        // just a message.
        return "transport";
    } catch (const FormatException&) {
        return "decoding";
    } catch (const AppError& error) {
        return "failed: " + error.message().toStdString();
    }
}

class ApiSyncGatewayTest : public ::testing::Test
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<test::AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override
    {
        // The order matters: the reset clears what an earlier test left on the shared server, the
        // account must exist before it can sign in, and the request log is emptied last so that
        // the sign-in does not appear in it.
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
        account.signIn(test::kTeacherEmail, test::kTeacherPassword);
        server().admin("DELETE", QStringLiteral("/admin/requests"));
    }
    static test::AccountServer& server() { return *s_server; }

    static Json envelope()
    {
        return {{"client_id", "geraet-1"},    {"watermark", nullptr}, {"cursor", nullptr},
                {"mutations", Json::array()}, {"format_version", 8},  {"schema_version", "17"},
                {"app_version", "1.0.0"}};
    }
    // The next /sync/ request gets this answer instead of the real one.
    void answer(const Json& respond, const char* path = "/sync/") const
    {
        server().fault({{"path", path}}, {{"respond", respond}});
    }

    // The members are built in this order because each one needs the one before it. The server
    // exists by then, since SetUpTestSuite runs before the first fixture object is created.
    test::AccountClient account{server()};
    std::shared_ptr<SyncApi> api = std::make_shared<SyncApi>(account.client, kShortDeadline);
    ApiSyncGateway gateway{api};

private:
    static inline std::unique_ptr<test::AccountServer> s_server;
};

TEST_F(ApiSyncGatewayTest, EveryAnswerBecomesOneOutcomeOrAFailureOfItsKind)
{
    // A 409 whose detail is neither of the two known words falls back to the general failure,
    // which quotes the body unchanged. The cases with another word, no detail, a number and plain
    // text all expect this prefix.
    const std::string generic409 = "failed: Sync fehlgeschlagen: HTTP 409 - ";
    const struct Case
    {
        const char* name;
        Json respond;  // null: the real answer
        std::string expected;
    } cases[] = {
        {"real answer", Json(), "accepted"},
        {"409 restore", {{"status", 409}, {"body", {{"detail", "sync_restore_required"}}}}, "restore"},
        {"409 rebuild", {{"status", 409}, {"body", {{"detail", "sync_rebuild_required"}}}}, "rebuild"},
        {"409 other detail",
         {{"status", 409}, {"body", {{"detail", "legal_version_mismatch"}}}},
         generic409 + R"({"detail":"legal_version_mismatch"})"},
        {"409 no detail", {{"status", 409}, {"body", Json::object()}}, generic409 + "{}"},
        {"409 number detail", {{"status", 409}, {"body", {{"detail", 7}}}}, generic409 + R"({"detail":7})"},
        {"409 not JSON", {{"status", 409}, {"body_raw", "kaputt"}}, generic409 + "kaputt"},
        {"413", {{"status", 413}, {"body", Json::object()}}, "too large"},
        {"426",
         {{"status", 426}, {"body", Json::object()}},
         "format rejected: Diese App-Version ist zu alt für die Daten auf dem Server. Bitte aktualisiere die App."},
        {"429 30", {{"status", 429}, {"headers", {{"Retry-After", "30"}}}, {"body", Json::object()}}, "throttled 30"},
        {"429 blanks",
         {{"status", 429}, {"headers", {{"Retry-After", " 30 "}}}, {"body", Json::object()}},
         "throttled 30"},
        {"429 negative",
         {{"status", 429}, {"headers", {{"Retry-After", "-1"}}}, {"body", Json::object()}},
         "throttled"},
        {"429 date",
         {{"status", 429}, {"headers", {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}}, {"body", Json::object()}},
         "throttled"},
        {"429 none", {{"status", 429}, {"body", Json::object()}}, "throttled"},
        {"204", {{"status", 204}, {"body_raw", ""}}, "failed: Sync fehlgeschlagen: HTTP 204 - "},
        {"500",
         {{"status", 500}, {"body_raw", "Datenbank weg"}},
         "failed: Sync fehlgeschlagen: HTTP 500 - Datenbank weg"},
        {"200 array", {{"status", 200}, {"body", Json::array({1, 2})}}, "decoding"},
        {"200 not JSON", {{"status", 200}, {"body_raw", "{kaputt"}}, "decoding"},
    };
    for (const Case& c : cases) {
        // A null entry sets no fault, so the server's own answer is tested.
        if (!c.respond.is_null()) {
            answer(c.respond);
        }
        EXPECT_EQ(outcomeOf(gateway, envelope()), c.expected) << c.name;
        // Faults are removed after each case, so that one left unused cannot answer the next push.
        server().admin("DELETE", QStringLiteral("/admin/faults"));
    }
    EXPECT_TRUE(account.port->reports.empty()) << "no answer above ends the session";
}

TEST_F(ApiSyncGatewayTest, ARefusedTokenEndsTheSessionThroughTheSignInPort)
{
    // The detail is told apart for a 401 alone: session_revoked gives sessionRevoked with 401 but
    // tokenInvalid with 403. An unlisted detail such as token_expired also ends as tokenInvalid.
    const struct Case
    {
        int status;
        const char* detail;
        AuthFailureCode code;
    } cases[] = {
        {401, "session_revoked_device", AuthFailureCode::revokedDevice},
        {401, "session_revoked_all", AuthFailureCode::revokedAll},
        {401, "credentials_changed", AuthFailureCode::credentialsChanged},
        {401, "session_revoked", AuthFailureCode::sessionRevoked},
        {401, "token_expired", AuthFailureCode::tokenInvalid},
        {403, "session_revoked", AuthFailureCode::tokenInvalid},
    };
    for (const Case& c : cases) {
        answer({{"status", c.status}, {"body", {{"detail", c.detail}}}});
        // Reports pile up in the port, so they are emptied before each push; the size check of one
        // then proves that this push reported exactly once.
        account.port->reports.clear();
        EXPECT_EQ(outcomeOf(gateway, envelope()), std::string("session: Sitzung abgelaufen ") + codeName(c.code))
            << c.status << " " << c.detail;
        ASSERT_EQ(account.port->reports.size(), 1u) << c.detail;
        EXPECT_EQ(account.port->reports.front().code, c.code) << c.detail;
    }

    // Without a stored token nothing leaves the device.
    test::AccountClient signedOut(server());
    ApiSyncGateway withoutToken(std::make_shared<SyncApi>(signedOut.client));
    // The log is emptied right before the push, so the empty list read at the end shows that the
    // push sent no request.
    server().admin("DELETE", QStringLiteral("/admin/requests"));
    EXPECT_EQ(outcomeOf(withoutToken, envelope()), "session: Kein Token gefunden tokenInvalid");
    ASSERT_EQ(signedOut.port->reports.size(), 1u);
    EXPECT_TRUE(signedOut.port->reports.front().token.isEmpty());
    EXPECT_EQ(server().adminOk("GET", QStringLiteral("/admin/requests?since=0")), Json::array());
}

TEST_F(ApiSyncGatewayTest, ALostConnectionOrMissedDeadlineIsATransportFailure)
{
    server().fault({{"path", "/sync/"}, {"times", -1}}, {{"drop", true}});
    EXPECT_EQ(outcomeOf(gateway, envelope()), "transport") << "dropped";
    server().admin("DELETE", QStringLiteral("/admin/faults"));

    // The server accepts the request but holds its answer back, so the push ends through
    // kShortDeadline and not through a connection error.
    server().fault({{"path", "/sync/"}}, {{"hang", true}});
    EXPECT_EQ(outcomeOf(gateway, envelope()), "transport") << "no answer within the deadline";
    // The held request is let go before the faults are cleared, so that it does not stay open on
    // the shared server.
    server().admin("POST", QStringLiteral("/admin/faults/release"));
    server().admin("DELETE", QStringLiteral("/admin/faults"));

    // A port nobody listens on.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener again leaves an address where
    // a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    auto nowhere = std::make_shared<ApiClient>(account.storage, account.port, nullptr,
                                               QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    ApiSyncGateway unreachable(std::make_shared<SyncApi>(nowhere));
    EXPECT_EQ(outcomeOf(unreachable, envelope()), "transport") << "refused";

    try {
        throw SyncTransportFailure(std::make_exception_ptr(AppError(QStringLiteral("Verbindung abgelehnt"))));
    } catch (const SyncTransportFailure& failure) {
        // The message is the class name followed by the message of the wrapped cause.
        EXPECT_EQ(failure.message(), QStringLiteral("SyncTransportFailure: Verbindung abgelehnt"));
        EXPECT_TRUE(failure.causeStack().has_value());
    }
}

TEST_F(ApiSyncGatewayTest, TheTicketIsTheTextOfAnOkAnswer)
{
    const auto ticketOutcome = [&]() -> std::string {
        try {
            return "ticket " + std::to_string(test::waitFor(api->fetchWsTicket()).size());
        } catch (const RateLimitedException& limited) {
            // The wait is counted in microseconds in this exception: a header of 7 arrives as
            // 7,000,000 and prints as 7. The throttled push outcome above counts in seconds. A
            // missing wait prints as -1.
            return "wait " + std::to_string(limited.retryAfter() ? limited.retryAfter()->count() / 1000000 : -1);
        } catch (const FormatException&) {
            return "decoding";
        } catch (const AppError& error) {
            return "failed: " + error.message().toStdString();
        }
    };
    // The length stands in for the ticket's text, so the check needs no known value.
    EXPECT_EQ(ticketOutcome(), "ticket 32");
    // A 200 whose object holds no ticket is a decoding failure, not an empty ticket.
    answer({{"status", 200}, {"body", {{"id", "t"}}}}, "/sync/ws-ticket");
    EXPECT_EQ(ticketOutcome(), "decoding");
    answer({{"status", 500}, {"body_raw", "weg"}}, "/sync/ws-ticket");
    EXPECT_EQ(ticketOutcome(), "failed: WS-Ticket fehlgeschlagen: HTTP 500");
    answer({{"status", 429}, {"headers", {{"Retry-After", "7"}}}, {"body", Json::object()}}, "/sync/ws-ticket");
    EXPECT_EQ(ticketOutcome(), "wait 7");
}

}  // namespace
