#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace sorvantik::server {

// One request as the handlers see it: a plain value, detached from the socket it came on.
struct HttpRequest
{
    QString method;  // "GET", "POST", …
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QString peerAddress;  // the client's address, for per-address rate limits

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    // The bearer token of the Authorization header, empty when there is none.
    QString bearerToken() const;
    // The body as a JSON object; throws HttpFailure 400 "bad_request" otherwise.
    nlohmann::ordered_json jsonObject() const;
    // The form-encoded body.
    QUrlQuery form() const;
};

// The text member of a JSON body; throws HttpFailure 400 "bad_request" when it is missing or
// not a non-empty text.
QString requiredText(const nlohmann::ordered_json& object, const char* key);

}  // namespace sorvantik::server
