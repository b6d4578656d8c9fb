#include "server/http/http_listener.h"

#include <QHttpServerRequest>

namespace sorvantik::server {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("OTHER");
    }
}

}  // namespace

HttpListener::HttpListener(Serve serve, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_serve(std::move(serve))
{
}

bool HttpListener::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Qt offers an upgrade here before it hands the socket to newWebSocketConnection; answering
    // it would put an HTTP answer in front of the handshake.
    if (request.value(QByteArrayLiteral("upgrade")).compare(QByteArrayLiteral("websocket"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    HttpRequest plain;
    plain.method = methodName(request.method());
    plain.path = request.url().path();
    plain.query = request.query();
    for (const auto& [name, value] : request.headers()) {
        plain.headers.insert(name.toLower(), value);
    }
    plain.body = request.body();
    m_serve(std::move(plain), std::make_shared<PendingReply>(makeResponder(request, socket), socket));
    return true;
}

void HttpListener::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    socket->abort();
}

}  // namespace sorvantik::server
