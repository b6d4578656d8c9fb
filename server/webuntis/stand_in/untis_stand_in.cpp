#include "server/webuntis/stand_in/untis_stand_in.h"

#include "server/webuntis/stand_in/untis_fixture.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QHostAddress>

#include <stdexcept>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// The log keeps no password, also not the one inside "params".
HttpRequest masked(const HttpRequest& request)
{
    HttpRequest logged = request;
    auto body = Json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
    if (body.is_object() && body.value("params", Json()).is_object() && body["params"].contains("password")) {
        body["params"]["password"] = "<redacted>";
        logged.body = QByteArray::fromStdString(body.dump());
    }
    return logged;
}

std::optional<QString> cookieOf(const HttpRequest& request)
{
    const QByteArray cookie = request.header("cookie");
    return cookie.isEmpty() ? std::nullopt : std::optional(QString::fromLatin1(cookie));
}

}  // namespace

UntisStandIn::UntisStandIn(StandInOptions options)
    : m_options(std::move(options))
    , m_listener([this](HttpRequest request, std::shared_ptr<PendingReply> reply) {
        servePublic(std::move(request), std::move(reply));
    })
{
    m_rpc.load(schoolsOfFixture(m_options.fixture));
    m_public.add(QStringLiteral("POST"), QStringLiteral("/WebUntis/jsonrpc.do"),
                 [this](HttpRequest request, QStringList params) { return jsonRpc(std::move(request), params); });
    if (m_options.admin) {
        m_adminRoutes.install(m_admin);
        m_adminListener =
            std::make_unique<HttpListener>([this](HttpRequest request, std::shared_ptr<PendingReply> reply) {
                serveAdmin(std::move(request), std::move(reply));
            });
    }
}

void UntisStandIn::start()
{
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
    const HttpRequest logged = logging ? masked(request) : HttpRequest();
    const std::optional<QString> cookie = cookieOf(request);
    const auto record = [&](int status) {
        if (logging) {
            m_log.record(logged, status, cookie);
        }
    };
    if (request.body.size() > kMaxBodyBytes) {
        reply->send(HttpResponse::error(413, QStringLiteral("payload_too_large")));
        record(413);
        co_return;
    }
    std::optional<FaultAction> fault;
    if (logging) {
        fault = m_faults.take(FaultSubject{UntisRpc::methodOf(request.body), request.path, std::nullopt, std::nullopt});
    }
    if (fault) {
        if (fault->drop) {
            reply->drop();
            record(0);
            co_return;
        }
        if (fault->delayMs > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(fault->delayMs));
        }
        if (fault->hang) {
            co_await qCoro(&m_faults, &FaultRules::released);
        }
        if (fault->respond) {
            reply->send(*fault->respond);
            record(fault->respond->status);
            co_return;
        }
    }
    auto handling = m_public.dispatch(std::move(request));
    HttpResponse response = co_await handling;
    if (fault && !fault->patch.is_null()) {
        FaultRules::applyPatch(response, fault->patch);
    }
    if (fault && fault->dropAfterCommit) {
        reply->drop();
    } else {
        reply->send(response);
    }
    record(response.status);
}

QCoro::Task<void> UntisStandIn::serveAdmin(HttpRequest request, std::shared_ptr<PendingReply> reply)
{
    auto handling = m_admin.dispatch(std::move(request));
    const HttpResponse response = co_await handling;
    reply->send(response);
}

}  // namespace sorvantik::server
