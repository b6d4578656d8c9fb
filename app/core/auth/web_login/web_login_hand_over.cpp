#include "app/core/auth/web_login/web_login_hand_over.h"

#include "app/core/auth/web_login/web_login_error.h"

#include <nlohmann/json.hpp>

#include <string>

namespace sorvantik {

namespace {

// A string that wipes itself: the JSON texts hold the data key and the token.
struct WipedString
{
    std::string text;
    ~WipedString()
    {
        volatile char* bytes = text.data();
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes[i] = 0;
        }
    }
};

}  // namespace

SecretBytes WebLoginHandOver::encode() const
{
    const nlohmann::ordered_json object = {{"dek", dek.toStdString()}, {"auth_token", authToken.toStdString()}};
    const WipedString text{object.dump()};
    return SecretBytes(QByteArray(text.text.data(), static_cast<qsizetype>(text.text.size())));
}

WebLoginHandOver WebLoginHandOver::decode(const SecretBytes& plaintext)
{
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(plaintext.bytes().cbegin(), plaintext.bytes().cend());
    } catch (const nlohmann::json::exception&) {
        throw WebLoginError(QStringLiteral("Web-Login-Inhalt ist kein JSON"));
    }
    const auto text = [&object](const char* key) -> std::string* {
        if (!object.is_object()) {
            return nullptr;
        }
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? &it->get_ref<std::string&>() : nullptr;
    };
    std::string* token = text("auth_token");
    std::string* dek = text("dek");
    if (token == nullptr || dek == nullptr) {
        throw WebLoginError(QStringLiteral("Web-Login-Inhalt unvollständig"));
    }
    WebLoginHandOver handOver{QString::fromStdString(*dek), QString::fromStdString(*token)};
    WipedString{std::move(*dek)};
    WipedString{std::move(*token)};
    return handOver;
}

}  // namespace sorvantik
