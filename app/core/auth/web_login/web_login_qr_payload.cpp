/*
 * Converts between the JSON text of a connection code and its payload. Parsing yields none for
 * text that is no JSON, for a value that is no object, for a missing, empty or non-string member
 * and for a session id of the wrong form. Additional members are ignored, and pubKey is not
 * decoded here.
 */
#include "app/core/auth/web_login/web_login_qr_payload.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

bool isLowerCaseUuid(const std::string& text)
{
    static const QRegularExpression kUuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return kUuid.match(QString::fromStdString(text)).hasMatch();
}

bool isNonEmptyText(const nlohmann::ordered_json& object, const char* key)
{
    // The type is tested before get_ref, which throws when the value is no string.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

}  // namespace

std::optional<WebLoginQrPayload> parseWebLoginQr(const QString& text)
{
    const std::string trimmed = text.trimmed().toStdString();
    nlohmann::ordered_json decoded;
    try {
        decoded = nlohmann::ordered_json::parse(trimmed);
    } catch (const nlohmann::json::parse_error&) {
        return std::nullopt;
    }
    if (!decoded.is_object() || !isNonEmptyText(decoded, "sid") || !isNonEmptyText(decoded, "pubKey")) {
        return std::nullopt;
    }
    const std::string& sid = decoded["sid"].get_ref<const std::string&>();
    if (!isLowerCaseUuid(sid)) {
        return std::nullopt;
    }
    return WebLoginQrPayload{QString::fromStdString(sid),
                             QString::fromStdString(decoded["pubKey"].get_ref<const std::string&>())};
}

QString webLoginQrText(const WebLoginQrPayload& payload)
{
    // ordered_json keeps the insertion order; plain json would sort the keys and put pubKey first.
    const nlohmann::ordered_json object = {{"sid", payload.sid.toStdString()},
                                           {"pubKey", payload.pubKey.toStdString()}};
    return QString::fromStdString(object.dump());
}

}  // namespace sorvantik
