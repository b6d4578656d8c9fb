#include "server/webuntis/stand_in/untis_stand_in.h"

#include "server/http/wire_json.h"
#include "server/webuntis/stand_in/untis_fixture.h"

#include <QHostAddress>

#include <stdexcept>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// The log keeps no password, also not the one inside "params".
HttpRequest masked(const HttpRequest& request)
{
    HttpRequest logged = request;
    auto body = parseWireJson(request.body);
    // The tests run left to right because value() throws on JSON that is not an object. A body
    // that does not parse or holds no password is logged byte for byte; one with a password is
    // logged as re-serialised JSON.
    if (body && body->is_object() && body->value("params", Json()).is_object()
        && (*body)["params"].contains("password")) {
        (*body)["params"]["password"] = "<redacted>";
        logged.body = QByteArray::fromStdString(body->dump());
    }
    return logged;
}

std::optional<QString> cookieOf(const HttpRequest& request)
{
    // An absent and an empty header both give nullopt; otherwise the whole header value is kept,
    // not one cookie out of it.
    const QByteArray cookie = request.header("cookie");
    return cookie.isEmpty() ? std::nullopt : std::optional(QString::fromLatin1(cookie));
}

// Real school servers refuse large bodies; the front refuses them before reading them.
ListenerLimits publicLimits()
{
    ListenerLimits limits;
    limits.bodyLimit = [] { return qint64(UntisStandIn::kMaxBodyBytes); };
    return limits;
}

}  // namespace

UntisStandIn::UntisStandIn(StandInOptions options)
    : m_options(std::move(options))
    , m_listener([this](HttpRequest request,
                        std::shared_ptr<PendingReply> reply) { servePublic(std::move(request), std::move(reply)); },
                 publicLimits())
{
    m_rpc.load(schoolsOfFixture(m_options.fixture));
    m_public.add(QStringLiteral("POST"), QStringLiteral("/WebUntis/jsonrpc.do"),
                 [this](HttpRequest request, QStringList params) { return jsonRpc(std::move(request), params); });
    if (m_options.admin) {
        m_adminRoutes.install(m_admin);
        m_adminListener = std::make_unique<HttpListener>(
            [this](HttpRequest request, std::shared_ptr<PendingReply> reply) {
                serveAdmin(std::move(request), std::move(reply));
            },
            ListenerLimits());
    }
}

void UntisStandIn::start()
{
    // A result of 0 means failure, so with a requested port 0 (any free one) m_port still ends up
    // with the real number.
    m_port = m_listener.listen(QHostAddress::LocalHost, m_options.port);
    if (m_port == 0) {
        throw std::runtime_error("Port nicht verfügbar: " + std::to_string(m_options.port));
    }
    if (m_adminListener) {
        const quint16 adminPort = m_adminListener->listen(QHostAddress::LocalHost, m_options.adminPort);
        if (adminPort == 0) {
            throw std::runtime_error("Admin-Port nicht verfügbar: " + std::to_string(m_options.adminPort));
        }
        m_adminPort = adminPort;
    }
}

QCoro::Task<HttpResponse> UntisStandIn::jsonRpc(HttpRequest request, QStringList)
{
    co_return m_rpc.answer(request);
}

QCoro::Task<void> UntisStandIn::servePublic(HttpRequest request, std::shared_ptr<PendingReply> reply)
{
    const bool logging = m_adminListener != nullptr;
    // The copy for the log, the cookie and the fault subject are all taken before the request is
    // moved into the router below.
    const HttpRequest logged = logging ? masked(request) : HttpRequest();
    const std::optional<QString> cookie = cookieOf(request);
    const auto record = [&](int status) {
        if (logging) {
            m_log.record(logged, status, cookie);
        }
    };
    std::optional<FaultAction> fault;
    if (logging) {
        fault = m_faults.take(FaultSubject{UntisRpc::methodOf(request.body), request.path, std::nullopt, std::nullopt});
    }
    // Both lambdas hold this frame's locals by reference, so the task must be awaited here: that
    // keeps them alive until the reply has been served.
    auto serving = m_faults.serve(
        std::move(fault), std::move(reply),
        [&]() -> QCoro::Task<HttpResponse> { return m_public.dispatch(std::move(request)); }, record);
    co_await serving;
}

QCoro::Task<void> UntisStandIn::serveAdmin(HttpRequest request, std::shared_ptr<PendingReply> reply)
{
    auto handling = m_admin.dispatch(std::move(request));
    const HttpResponse response = co_await handling;
    reply->send(response);
}

}  // namespace sorvantik::server
