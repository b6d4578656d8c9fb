/*
 * Builds the server out of its parts and carries each request from the listener to its answer. A
 * public request is tied to an account through its token, counted against that account's limit,
 * run on the worker pool under the account as key, and answered once its commit is on disk. Admin
 * requests run on the listener's thread while no handler runs. The counters, the fault lookup and
 * the replies stay on the listener's thread, and results cross over from a worker when its job is
 * awaited. Until start() is called, no port is open and nothing is swept.
 */
#include "server/core/server_app.h"

#include "packages/core/app_error.h"
#include "packages/crypto/primitives/secure_random.h"
#include "server/auth/bearer_gate.h"
#include "server/core/failure_answer.h"
#include "server/core/private_file.h"
#include "server/store/expiry_sweep.h"
#include "server/store/store_faults.h"
#include "server/sync/sync_settings.h"

#include <QCoroFuture>
#include <QDir>
#include <QTemporaryFile>
#include <QTextStream>

namespace sorvantik::server {

namespace {

const QString kWebLoginSockets = QStringLiteral("/auth/web-login/ws/");
const QString kSyncSocket = QStringLiteral("/sync/ws");

}  // namespace

ServerApp::InHand::InHand(QHash<QString, int>& counts, const std::optional<QString>& key)
    : m_counts(counts)
    , m_key(key)
{
    if (m_key) {
        ++m_counts[*m_key];
    }
}

ServerApp::InHand::~InHand()
{
    // The entry goes when its count reaches zero, so the table holds just the accounts that have
    // requests in hand.
    if (m_key && --m_counts[*m_key] <= 0) {
        m_counts.remove(*m_key);
    }
}

// tokenSecret() is evaluated as an argument of the state, so the data folder exists and is
// writable before the state is built with a database path inside it.
ServerApp::ServerApp(ServerOptions options)
    : m_options(options)
    , m_state(options.database.isEmpty()
                  ? QStringLiteral("sqlite:") + QDir(options.dataDir).filePath(QStringLiteral("server.sqlite"))
                  : options.database,
              tokenSecret(options.dataDir), options.config)
    , m_listener([this](HttpRequest request,
                        std::shared_ptr<PendingReply> reply) { servePublic(std::move(request), std::move(reply)); },
                 limits(),
                 [this](const HttpRequest& request) -> std::optional<HttpResponse> {
                     // Only the sync socket is checked at this point; other paths pass and are
                     // sorted out in acceptWebSockets().
                     if (request.path != kSyncSocket) {
                         return std::nullopt;
                     }
                     try {
                         return m_hub.admit(request);
                     } catch (const std::exception& error) {
                         return failureAnswer(error);
                     }
                 })
{
    m_public.onUnexpected(failureAnswer);
    m_admin.onUnexpected(failureAnswer);
    m_signIn.install(m_public);
    m_account.install(m_public);
    m_keys.install(m_public);
    m_syncRoutes.install(m_public);
    m_holidays.install(m_public);
    connect(&m_listener, &HttpListener::newWebSocketConnection, this, &ServerApp::acceptWebSockets);
    // The admin listener's existence is also the switch for fault rules and request logging in
    // serveCaught().
    if (m_options.admin) {
        m_accountAdmin.install(m_admin);
        m_harness.install(m_admin);
        m_syncAdmin.install(m_admin);
        m_holidays.installAdmin(m_admin);
        m_harness.onReset([this] {
            m_sync.forcedRejects().clear();
            m_holidays.reset();
        });
        m_adminListener = std::make_unique<HttpListener>(
            [this](HttpRequest request, std::shared_ptr<PendingReply> reply) {
                serveAdmin(std::move(request), std::move(reply));
            },
            limits());
    }
}

ServerApp::~ServerApp()
{
    // Handlers may still be running here: the pool waits for them in its own destructor, which
    // runs after this body and before the other members go.
    m_sweepTimer.stop();
    m_hub.closeAll(QWebSocketProtocol::CloseCodeGoingAway);
    m_relay.closeAll();
}

ListenerLimits ServerApp::limits() const
{
    ListenerLimits limits = m_options.limits;
    // The limit is read from the configuration at each call, so a changed configuration counts
    // without a new listener.
    limits.bodyLimit = [this] { return SyncSettings::from(m_state.config.sync).bodyLimit; };
    return limits;
}

QByteArray ServerApp::tokenSecret(const QString& dataDir)
{
    if (!QDir().mkpath(dataDir)) {
        throw StateError(QStringLiteral("Datenordner nicht anlegbar: ") + dataDir);
    }
    // The owner needs the execute bit as well, since a folder cannot be entered without it.
    QFile::setPermissions(dataDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Refused here rather than answering 500 to every request later.
    QTemporaryFile probe(QDir(dataDir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    // Without the flush the byte could sit in Qt's buffer and a full disk would go unnoticed. The
    // temporary file removes itself when it goes out of scope.
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush()) {
        throw StateError(QStringLiteral("Datenordner nicht beschreibbar: %1 (%2)").arg(dataDir, probe.errorString()));
    }
    // Made at the first start and never built in: tokens of one installation mean nothing to another.
    const QString path = QDir(dataDir).filePath(QStringLiteral("token_secret"));
    if (auto secret = readPrivateFile(path)) {
        return *secret;
    }
    const QByteArray secret = secureRandomBytes(32);
    writePrivateFile(path, secret);
    return secret;
}

void ServerApp::start()
{
    // Comes before the ports are taken: if the claim throws, no client has been able to connect.
    m_state.store.claimSoleServer();
    m_port = m_listener.listen(m_options.address, m_options.port);
    if (m_port == 0) {
        throw StateError(QStringLiteral("Port nicht verfügbar: %1").arg(m_options.port));
    }
    if (m_adminListener) {
        const quint16 adminPort = m_adminListener->listen(QHostAddress::LocalHost, m_options.adminPort);
        if (adminPort == 0) {
            throw StateError(QStringLiteral("Admin-Port nicht verfügbar: %1").arg(m_options.adminPort));
        }
        m_adminPort = adminPort;
    }
    // The coroutine starts at once and goes on after its task is dropped, so the first sweep is
    // queued now and not one interval later.
    sweep();
    connect(&m_sweepTimer, &QTimer::timeout, this, &ServerApp::sweep);
    m_sweepTimer.start(m_options.sweepInterval);
}

QCoro::Task<void> ServerApp::sweep()
{
    // Clock and configuration are read on the listener's thread and handed over as values, because
    // exclusive work may change them before a worker gets to the job. A window of 900 seconds
    // becomes 900000 ms.
    const qint64 nowMs = m_state.clock.now().epochMillis();
    const qint64 windowMs = m_state.config.attemptWindowSeconds * 1000;
    try {
        // Without a key the sweep does not hold up any one account, and as work that is not quick
        // it leaves a worker free for reads when there are several.
        auto sweeping =
            m_handlers.run(std::nullopt, [this, nowMs, windowMs] { sweepExpired(m_state.store, nowMs, windowMs); });
        co_await sweeping;
    } catch (const StoreUnavailable&) {
        // Tried again at the next round; the store told of the outage or the full disk.
    } catch (const StoreFull&) {
    } catch (const std::exception& error) {
        // A busy or failing database is tried again at the next round.
        QTextStream(stderr) << "sorvantik-server: Aufräumen fehlgeschlagen: " << error.what() << Qt::endl;
    }
}

std::optional<QString> ServerApp::orderKeyOf(const HttpRequest& request) const
{
    // A request without a readable token has no key: it is neither ordered nor counted against the
    // limit.
    const auto claims = m_state.tokens.read(request.bearerToken());
    return claims ? std::optional<QString>(claims->sub) : std::nullopt;
}

FaultSubject ServerApp::subjectOf(const HttpRequest& request, const std::optional<Session>& session) const
{
    FaultSubject subject{request.method, request.path, std::nullopt, std::nullopt};
    if (session) {
        subject.account = session->accountId;
        subject.clientId = session->clientId;
    } else if (request.path == QLatin1String("/auth/login")) {
        const QUrlQuery form = request.form();
        const QString email = form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded).trimmed().toLower();
        try {
            if (const auto account = m_state.accounts.byEmail(email)) {
                subject.account = account->id;
            }
        } catch (const std::exception&) {
            // The database is out of reach: the rules see no account, the handler answers 503.
        }
        subject.clientId = form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    }
    return subject;
}

QCoro::Task<void> ServerApp::servePublic(HttpRequest request, std::shared_ptr<PendingReply> reply)
{
    // One account's requests in hand are bounded: its queue takes neither the workers' memory nor
    // the process's connections from the others.
    const std::optional<QString> key = orderKeyOf(request);
    // With 64 requests in hand the 65th is refused. Nothing suspends between this check and the
    // count below, so two requests cannot both take the last place.
    if (key && m_inHand.value(*key) >= kMaxRequestsPerAccount) {
        reply->send(HttpResponse::error(429, QStringLiteral("too_many_requests")).withHeader("Retry-After", "5"));
        co_return;
    }
    // Lives in the coroutine's frame, so the request counts until it has been served or has
    // failed, on every way out.
    const InHand inHand(m_inHand, key);
    // Whatever fails on the way, the request gets an answer.
    std::optional<HttpResponse> failed;
    try {
        // The reply is passed as a copy of the shared pointer, which leaves this coroutine able to
        // answer if the call throws.
        auto serving = serveCaught(std::move(request), reply, key);
        co_await serving;
    } catch (const std::exception& error) {
        failed = failureAnswer(error);
    }
    if (failed) {
        reply->send(*failed);
    }
}

QCoro::Task<void> ServerApp::serveCaught(HttpRequest request, std::shared_ptr<PendingReply> reply,
                                         std::optional<QString> key)
{
    std::optional<FaultAction> fault;
    std::optional<QString> sessionId;
    FaultSubject subject;
    if (m_adminListener) {
        std::optional<Session> session;
        try {
            session = sessionOf(m_state, request);
        } catch (const std::exception&) {
            // The database is out of reach: the rules see no session, the handler answers 503.
        }
        subject = subjectOf(request, session);
        fault = m_faults.take(subject);
        if (session) {
            sessionId = session->id;
        }
    }
    // A copy is needed because the handler moves the request away before the status is recorded.
    const HttpRequest logged = m_adminListener ? request : HttpRequest();
    const auto record = [&](int status) {
        if (m_adminListener) {
            m_log.record(logged, status, sessionId);
        }
    };
    // The fault stays readable here: the handler below asks for its preparation.
    const std::optional<QString> before = fault && !fault->pre.is_null() ? subject.account : std::optional<QString>();
    const nlohmann::ordered_json pre = fault ? fault->pre : nlohmann::ordered_json();
    const bool quick = request.method == QLatin1String("GET");
    // The lambdas hold references to locals and parameters of this coroutine. That works because
    // the frame stays suspended at the final co_await until they are done.
    auto serving = m_faults.serve(
        fault, std::move(reply),
        [&]() -> QCoro::Task<HttpResponse> {
            HttpResponse response;
            quint64 commit = 0;
            bool endedSessions = false;
            auto handling = m_handlers.run(
                key,
                [&] {
                    // The worker does not wait for the disk: the answer does, below.
                    ServerStore::DeferredFlush deferred;
                    // The counter belongs to the thread, so it has to be read on the worker,
                    // before and after the handler. A change from 5 to 6 means this request ended
                    // a session; endings on other workers do not show up.
                    const quint64 endings = SessionTable::endingsOnThisThread();
                    try {
                        if (before) {
                            m_sync.runBefore(*before, pre);
                        }
                        // Blocks the worker until the handler's coroutine is complete, so the
                        // deferred flush and the session count cover the whole handler.
                        response = QCoro::waitFor(m_public.dispatch(std::move(request)));
                    } catch (const std::exception& error) {
                        // Every request gets its answer, even when the harness's `pre` fails.
                        response = failureAnswer(error);
                    }
                    // Read while the deferred flush is still in scope, and outside the try block
                    // so that a failed handler's commits are waited for too.
                    commit = deferred.lastCommit();
                    endedSessions = SessionTable::endingsOnThisThread() != endings;
                },
                quick);
            // Resumes on the listener's thread after the worker is done, so the values it wrote
            // can be read without a lock.
            if (!co_await handling) {
                // The pool ended before the handler ran: the server is going down.
                co_return HttpResponse::error(503, QStringLiteral("shutting_down"));
            }
            // Nothing is acknowledged before it is on disk.
            if (!co_await m_state.store.whenDurable(commit)) {
                QTextStream(stderr) << "sorvantik-server: Schreiben auf den Datenträger fehlgeschlagen" << Qt::endl;
                co_return HttpResponse::error(500, QStringLiteral("internal_error"));
            }
            // Logout, a password change and the like end sessions: their channels close. Only
            // then: the check reads every open channel's session.
            if (endedSessions) {
                m_hub.recheckSessions();
            }
            co_return response;
        },
        record);
    co_await serving;
}

QCoro::Task<void> ServerApp::serveAdmin(HttpRequest request, std::shared_ptr<PendingReply> reply)
{
    HttpResponse response;
    // Waits until admitted handlers have finished, and holds back later requests until the hook's
    // coroutine has completed, including its suspensions.
    auto handling = m_handlers.exclusive([&]() -> QCoro::Task<void> {
        auto dispatching = m_admin.dispatch(std::move(request));
        response = co_await dispatching;
    });
    if (!co_await handling) {
        co_return;
    }
    reply->send(response);
    // Revocations, expiries and resets end sessions: their channels close.
    m_hub.recheckSessions();
}

void ServerApp::acceptWebSockets()
{
    // Takes every pending connection, so several that arrived before this call are handled
    // together.
    while (m_listener.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_listener.nextPendingWebSocketConnection();
        const QString path = socket->requestUrl().path();
        if (path.startsWith(kWebLoginSockets)) {
            // What follows the prefix is the session id: "/auth/web-login/ws/abc" yields "abc",
            // which adopt() then checks.
            m_relay.adopt(std::move(socket), path.mid(kWebLoginSockets.size()));
            continue;
        }
        if (path == kSyncSocket) {
            m_hub.adopt(std::move(socket));
            continue;
        }
        // The upgrade cannot be refused: an unknown address is accepted and closed at once.
        QWebSocket* unknown = socket.release();
        unknown->setParent(this);
        connect(unknown, &QWebSocket::disconnected, unknown, &QObject::deleteLater);
        unknown->close(QWebSocketProtocol::CloseCodePolicyViolated);
    }
}

}  // namespace sorvantik::server
