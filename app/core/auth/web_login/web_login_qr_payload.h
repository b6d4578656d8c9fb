#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// What the receiving screen shows as its QR code and its connection code: its session id and
// its public key (still Base64).
struct WebLoginQrPayload
{
    QString sid;
    QString pubKey;

    bool operator==(const WebLoginQrPayload&) const = default;
};

// The payload of a scanned or pasted code, or none. The session id must be a lower-case UUID:
// it becomes a path segment of a request that carries the bearer token.
std::optional<WebLoginQrPayload> parseWebLoginQr(const QString& text);

// The compact text {"sid":…,"pubKey":…}, members in that order.
QString webLoginQrText(const WebLoginQrPayload& payload);

}  // namespace sorvantik
