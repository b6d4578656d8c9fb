#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>

namespace sorvantik {

struct ApiRequest
{
    QByteArray method;  // "GET", "POST"
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A complete answer: the body is read into memory before the request counts as done.
struct ApiResponse
{
    int statusCode = 0;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    bool persistentConnection = false;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// How requests of the account server client travel. A request that gets no answer in time
// fails with TimeoutException; one without any answer with HttpClientException.
class ApiTransport
{
public:
    virtual ~ApiTransport() = default;
    virtual QCoro::Task<ApiResponse> send(ApiRequest request, std::chrono::milliseconds deadline) = 0;
};

}  // namespace sorvantik
