/*
 * Turns the raw headers and body of a request into what handlers ask for. Unfit JSON ends in a
 * thrown 400, whereas a missing token is only an empty string.
 */
#include "server/http/http_request.h"

#include "server/http/http_failure.h"
#include "server/http/wire_json.h"

namespace sorvantik::server {

QString HttpRequest::bearerToken() const
{
    const QByteArray value = header("authorization");
    static const QByteArray kPrefix("Bearer ");
    return value.startsWith(kPrefix) ? QString::fromLatin1(value.mid(kPrefix.size()).trimmed()) : QString();
}

nlohmann::ordered_json HttpRequest::jsonObject() const
{
    auto parsed = parseWireJson(body);
    if (!parsed || !parsed->is_object()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    return std::move(*parsed);
}

QUrlQuery HttpRequest::form() const
{
    QByteArray text = body;
    // QUrlQuery does not read '+' as a blank, so it is replaced before parsing; a real plus is
    // still %2B here and survives.
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

QString requiredText(const nlohmann::ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace sorvantik::server
