/*
 * Builds answers as plain values: the JSON makers end in jsonText(), the one place that sets the
 * content type.
 */
#include "server/http/http_response.h"

namespace sorvantik::server {

HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json& body)
{
    // dump() throws when a string in the body is not valid UTF-8.
    return jsonText(status, QByteArray::fromStdString(body.dump()));
}

HttpResponse HttpResponse::jsonText(int status, QByteArray body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

HttpResponse HttpResponse::error(int status, const QString& detail)
{
    return json(status, {{"detail", detail.toStdString()}});
}

HttpResponse HttpResponse::empty(int status)
{
    return HttpResponse{status, {}, {}};
}

HttpResponse& HttpResponse::withHeader(const QByteArray& name, const QByteArray& value)
{
    // Appended, not replaced: a name given twice stays twice.
    headers.append({name, value});
    return *this;
}

}  // namespace sorvantik::server
