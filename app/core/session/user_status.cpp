/*
 * Turns server data into checked values: a parsed status map into a UserStatus, and the middle
 * part of a token into an account id. The map route throws a FormatException at the first field of
 * the wrong shape, while the token route gives nullopt at whichever step fails.
 */
#include "app/core/session/user_status.h"

#include "packages/core/app_error.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// Names the JSON type for an error message. A missing key reads "null", the same as a key that
// holds null.
QString typeOf(const nlohmann::ordered_json& map, const char* key)
{
    const auto found = map.find(key);
    return QString::fromLatin1(found == map.end() ? "null" : found->type_name());
}

bool flag(const nlohmann::ordered_json& map, const char* key)
{
    const auto found = map.find(key);
    if (found == map.end() || !found->is_boolean()) {
        throw FormatException(QStringLiteral("auth/status: ") + QString::fromLatin1(key)
                              + QStringLiteral(" fehlt oder ist kein bool (") + typeOf(map, key) + u')');
    }
    return found->get<bool>();
}

}  // namespace

UserStatus UserStatus::fromStatusMap(const nlohmann::ordered_json& map)
{
    if (!map.is_object()) {
        throw FormatException(QStringLiteral("auth/status: keine Antwort-Map (") + QString::fromLatin1(map.type_name())
                              + u')');
    }
    UserStatus status;
    status.hasCompletedOnboarding = flag(map, "has_completed_onboarding");
    status.recoveryVerified = flag(map, "recovery_verified");
    // Unlike the two flags, this field may be missing or null; both leave the optional empty.
    const auto check = map.find("encryption_check");
    if (check != map.end() && !check->is_null()) {
        if (!check->is_string()) {
            throw FormatException(QStringLiteral("auth/status: encryption_check ist kein Text (")
                                  + typeOf(map, "encryption_check") + u')');
        }
        status.encryptionCheck = QString::fromStdString(check->get<std::string>());
    }
    return status;
}

std::optional<QString> userIdFromJwt(const QString& token)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    QByteArray payload = parts[1].toLatin1();
    // Tokens leave the Base64 padding off, so it is put back up to a multiple of four: 22
    // characters get two '=' and become 24.
    while (payload.size() % 4 != 0) {
        payload.append('=');
    }
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding
                                                                     | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*decoded);
    // The bytes are converted while text is built, so the error state can only be asked after
    // that.
    if (utf8.hasError()) {
        return std::nullopt;
    }
    // The last argument turns exceptions off; text that is not JSON comes back as a discarded
    // value instead.
    const auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    const auto sub = json.find("sub");
    if (sub == json.end() || !sub->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(sub->get<std::string>());
}

}  // namespace sorvantik
