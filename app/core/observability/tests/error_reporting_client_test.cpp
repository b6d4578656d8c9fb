#include "app/core/observability/client_error_reporter.h"
#include "app/core/observability/error_reporting_client.h"
#include "app/core/observability/last_chance.h"
#include "app/core/observability/reporting_setup.h"
#include "app/core/observability/tests/loopback_receiver.h"
#include "packages/injection/provider_exception.h"
#include "packages/injection/uncaught_error.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/app_observability.h"
#include "packages/observability/fire_in_session.h"
#include "packages/observability/tests/recording_reporter.h"
#include "sorvantik/build_info.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

QString loopbackEndpoint(quint16 port)
{
    return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(QString::fromLatin1(kKey)).arg(port);
}

void waitUntil(const std::function<bool()>& done)
{
    test::waitFor([&]() -> QCoro::Task<void> {
        while (!done()) {
            auto pause = QCoro::sleepFor(5ms);
            co_await std::move(pause);
        }
    }());
}

// The error inside a state-container wrapper, as a failed provider build hands it on.
std::exception_ptr wrappedFailure()
{
    try {
        throw StateError(QStringLiteral("Schüler 'Anna Muster' fehlt, Kontakt anna@example.org"));
    } catch (...) {
        return std::make_exception_ptr(ProviderException(QStringLiteral("studentProvider"), StackTrace::current()));
    }
}

// Options of the build, posting to `receiver`, whose scrubbed events are also kept in `sent`.
ClientOptions recordingOptions(std::vector<Json>& sent, const test::LoopbackReceiver& receiver)
{
    ClientOptions options = errorReportingOptions(kReportingEnvironment);
    options.endpoint = loopbackEndpoint(receiver.port());
    options.pendingDirectory.clear();
    options.beforeSend = [&sent, scrub = options.beforeSend](const ErrorEvent& event, const EventHint& hint) {
        auto scrubbed = scrub(event, hint);
        if (scrubbed) {
            sent.push_back(*scrubbed);
        }
        return scrubbed;
    };
    return options;
}

TEST(ErrorReportingClientTest, PostsOneScrubbedEventToALoopbackReceiver)
{
    test::LoopbackReceiver receiver;
    ClientOptions options = errorReportingOptions(kReportingEnvironment);
    options.endpoint = loopbackEndpoint(receiver.port());
    options.pendingDirectory.clear();
    ErrorReportingClient client(options);
    client.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(client.isEnabled());
    ClientErrorReporter reporter(&client);

    test::waitFor(reporter.reportError(wrappedFailure(), StackTrace::current(), LogArea::sync,
                                       Diagnostic::syncPush(QStringLiteral("grades"))));
    waitUntil([&] { return !receiver.requests().empty(); });

    const auto& request = receiver.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/42/store/");
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_TRUE(request.headers.value("x-sentry-auth").contains(QByteArray("sentry_key=") + kKey));

    const Json body = Json::parse(request.body.toStdString());
    EXPECT_EQ(body["environment"], "Linux");
    EXPECT_EQ(body["release"], std::string("sorvantik@") + buildinfo::kBuildId);
    EXPECT_EQ(body["level"], "error");
    EXPECT_EQ(body["tags"].dump(), R"({"area":"sync"})");
    EXPECT_EQ(body["contexts"]["sync_push"].dump(), R"({"table":"grades"})");
    EXPECT_TRUE(body["contexts"]["device"].is_object());
    EXPECT_FALSE(body["contexts"]["device"].contains("name"));
    // The wrapper and its cause, innermost first; no message anywhere.
    const Json& values = body["exception"]["values"];
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]["type"], "sorvantik::StateError");
    EXPECT_EQ(values[1]["type"], "sorvantik::ProviderException");
    EXPECT_FALSE(values[0].contains("value"));
    EXPECT_FALSE(values[1].contains("value"));
    EXPECT_FALSE(values[1]["stacktrace"]["frames"].empty());
    const std::string text = body.dump();
    EXPECT_EQ(text.find("Anna"), std::string::npos);
    EXPECT_EQ(text.find("example.org"), std::string::npos);
}

TEST(ErrorReportingClientTest, AReportNeverFollowsARedirect)
{
    test::LoopbackReceiver elsewhere;
    test::LoopbackReceiver receiver;
    receiver.redirectTo = QByteArray("http://127.0.0.1:") + QByteArray::number(elsewhere.port()) + "/api/42/store/";
    ClientOptions options = errorReportingOptions(kReportingEnvironment);
    options.endpoint = loopbackEndpoint(receiver.port());
    options.pendingDirectory.clear();
    ErrorReportingClient client(options);
    client.setProxy(QNetworkProxy::NoProxy);
    ClientErrorReporter reporter(&client);

    test::waitFor(reporter.reportError(wrappedFailure(), StackTrace::current(), LogArea::sync, std::nullopt));
    waitUntil([&] { return !receiver.requests().empty(); });
    test::waitFor(QCoro::sleepFor(100ms));
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(ErrorReportingClientTest, WithoutAnEndpointNoEventIsEvenBuilt)
{
    test::LoopbackReceiver receiver;
    std::vector<Json> sent;
    ClientOptions options = recordingOptions(sent, receiver);
    options.endpoint.clear();
    ErrorReportingClient client(options);
    ASSERT_FALSE(client.isEnabled());
    test::waitFor(client.captureException(wrappedFailure(), StackTrace::current(), EventScope{}));
    client.captureUncaught(std::make_exception_ptr(StateError(QStringLiteral("Listener"))));
    client.keepForNextStart(std::make_exception_ptr(StateError(QStringLiteral("Ende"))));
    EXPECT_TRUE(sent.empty());
}

TEST(ErrorReportingClientTest, AConditionArrivesUnderItsNameThroughTheLogger)
{
    test::LoopbackReceiver receiver;
    std::vector<Json> sent;
    ErrorReportingClient client(recordingOptions(sent, receiver));
    client.setProxy(QNetworkProxy::NoProxy);
    AppObservability::setReporter(std::make_shared<ClientErrorReporter>(&client));
    AppLogger::condition(Condition(QStringLiteral("SyncCondition"), QStringLiteral("unknownTable")),
                         QStringLiteral("Unbekannte Tabelle"), LogArea::sync,
                         Diagnostic::syncImport(QStringLiteral("foo"), QStringLiteral("unknown")));
    AppObservability::setReporter(nullptr);

    ASSERT_EQ(sent.size(), 1u);
    const Json& event = sent.front();
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["tags"]["area"], "sync");
    EXPECT_EQ(event["contexts"]["sync_import"].dump(), R"({"kind":"unknown","table":"foo"})");
    ASSERT_EQ(event["exception"]["values"].size(), 1u);
    const Json& entry = event["exception"]["values"][0];
    EXPECT_EQ(entry["type"], "SyncCondition.unknownTable");
    EXPECT_EQ(entry["mechanism"].dump(), R"({"type":"generic","handled":true})");
    EXPECT_FALSE(entry.contains("value"));
}

TEST(ErrorReportingClientTest, CausesOfNestedExceptionsAndUncaughtErrors)
{
    test::LoopbackReceiver receiver;
    std::vector<Json> sent;
    ErrorReportingClient client(recordingOptions(sent, receiver));
    client.setProxy(QNetworkProxy::NoProxy);
    std::exception_ptr nested;
    try {
        try {
            throw FormatException(QStringLiteral("kein Datum"));
        } catch (...) {
            std::throw_with_nested(StateError(QStringLiteral("Import abgebrochen")));
        }
    } catch (...) {
        nested = std::current_exception();
    }

    // An error that escapes the app is reported as uncaught; so is one the container could not hand on.
    test::waitFor(client.run([nested]() -> QCoro::Task<void> {
        std::rethrow_exception(nested);
        co_return;
    }));
    handleUncaughtError(std::make_exception_ptr(StateError(QStringLiteral("Listener"))));
    uninstallLastChance(&client);

    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["level"], "fatal");
    const Json& values = sent[0]["exception"]["values"];
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]["type"], "sorvantik::FormatException");
    EXPECT_EQ(values[1]["mechanism"].dump(), R"({"type":"uncaught","handled":false})");
    EXPECT_EQ(sent[1]["exception"]["values"][0]["type"], "sorvantik::StateError");
}

// A folder of reports kept for the next start, and the receiver they are sent to.
class PendingReportsTest : public ::testing::Test
{
protected:
    QTemporaryDir pending;
    test::LoopbackReceiver receiver;
    ClientOptions options = [this] {
        ClientOptions o = errorReportingOptions(kReportingEnvironment);
        o.endpoint = loopbackEndpoint(receiver.port());
        o.pendingDirectory = pending.path();
        return o;
    }();

    // Starts a client as the next start of the app does; waits until the folder is empty.
    void startNext()
    {
        ErrorReportingClient next(options);
        next.setProxy(QNetworkProxy::NoProxy);
        test::waitFor(next.run([]() -> QCoro::Task<void> { co_return; }));
        waitUntil([&] { return QDir(pending.path()).entryList(QDir::Files).isEmpty(); });
        uninstallLastChance(&next);
    }
};

TEST_F(PendingReportsTest, AReportKeptAtTheEndIsSentAtTheNextStart)
{
    {
        ErrorReportingClient dying(options);
        dying.keepForNextStart(std::make_exception_ptr(StateError(QStringLiteral("geheim@example.org"))));
    }
    ASSERT_EQ(QDir(pending.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(receiver.requests().empty());

    startNext();
    ASSERT_EQ(receiver.requests().size(), 1u);
    const Json body = Json::parse(receiver.requests().front().body.toStdString());
    EXPECT_EQ(body["level"], "fatal");
    EXPECT_EQ(body.dump().find("geheim"), std::string::npos);
}

TEST_F(PendingReportsTest, AReportOnDiskIsScrubbedAgainBeforeItIsSent)
{
    const auto put = [&](const QString& name, const QByteArray& content) {
        QFile file(QDir(pending.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // Changed on disk, or left by a release that scrubbed less.
    put(QStringLiteral("a.json"),
        R"({"event_id":"a","level":"fatal","message":"geheim","user":{"id":"u1","email":"anna@example.org"},)"
        R"("exception":{"values":[{"type":"StateError","value":"Schülerin 'Anna'"}]}})");
    put(QStringLiteral("b.json"), "kein JSON {");
    put(QStringLiteral("c.json"), R"({"event_id":"c","transaction":"/untis/proxy"})");

    startNext();
    ASSERT_EQ(receiver.requests().size(), 1u);
    const Json body = Json::parse(receiver.requests().front().body.toStdString());
    EXPECT_EQ(body.dump(),
              R"({"event_id":"a","level":"fatal","user":{"id":"u1"},"exception":{"values":[{"type":"StateError"}]}})");
}

QCoro::Task<void> failsAtOnce()
{
    throw std::runtime_error("kaputt");
    co_return;
}

// Frames of the logger's package are never the app's own, fireInSession's among them (a function
// template is named with its return type first).
TEST(EventBuilderTest, FramesOfTheLoggerPackageDoNotCountAsTheApps)
{
    test::LogCapture capture;
    fireInSession(
        failsAtOnce(), LogArea::sync, [] { return true; }, QStringLiteral("Probe"));
    ASSERT_EQ(capture.reporter->reports.size(), 1u);
    const test::RecordedReport& report = capture.reporter->reports.front();

    const ClientOptions options = errorReportingOptions(kReportingEnvironment);
    EventHint hint;
    const Json event = EventBuilder(options).build(report.error, report.stack, EventScope{}, hint);
    int packageFrames = 0;
    int appFrames = 0;
    for (const Json& frame : event["exception"]["values"].back()["stacktrace"]["frames"]) {
        const std::string function = frame["function"];
        if (function.find("fireInSession") != std::string::npos) {
            ++packageFrames;
            EXPECT_FALSE(frame["in_app"].get<bool>()) << function;
        } else if (frame["in_app"].get<bool>()) {
            ++appFrames;
        }
    }
    EXPECT_GE(packageFrames, 2);
    EXPECT_GE(appFrames, 1);  // the test's own frames still count
}

TEST(ReportingEndpointTest, AcceptsOnlyWellFormedAndSafeEndpoints)
{
    const QString key = QString::fromLatin1(kKey);
    const auto https = ReportingEndpoint::parse(QStringLiteral("https://%1@errors.example.com/7").arg(key), "c");
    ASSERT_TRUE(https.has_value());
    EXPECT_EQ(https->storeUrl.toString(), QStringLiteral("https://errors.example.com/api/7/store/"));
    EXPECT_TRUE(https->authHeader.contains(QByteArray("sentry_key=") + kKey));

    for (const QString& bad : {QString(), QStringLiteral("http://%1@errors.example.com/7").arg(key),
                               QStringLiteral("https://ABCDEF@errors.example.com/7"),
                               QStringLiteral("https://%1@errors.example.com/projekt").arg(key),
                               QStringLiteral("https://errors.example.com/7")}) {
        EXPECT_FALSE(ReportingEndpoint::parse(bad, "c").has_value()) << bad.toStdString();
    }
    EXPECT_TRUE(ReportingEndpoint::parse(QStringLiteral("http://%1@localhost:9/1").arg(key), "c").has_value());
}

}  // namespace
}  // namespace sorvantik
