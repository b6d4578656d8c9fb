#pragma once

#include "packages/crypto/secret_bytes.h"

#include <QString>

namespace sorvantik {

// What the sender seals for the receiver: the account's data key (Base64) and the browser's new
// session token.
struct WebLoginHandOver
{
    QString dek;
    QString authToken;

    // The last holder of each text wipes it.
    ~WebLoginHandOver();
    WebLoginHandOver() = default;
    WebLoginHandOver(QString dek, QString authToken);
    WebLoginHandOver(const WebLoginHandOver&) = default;
    WebLoginHandOver(WebLoginHandOver&&) = default;
    WebLoginHandOver& operator=(const WebLoginHandOver&) = default;
    WebLoginHandOver& operator=(WebLoginHandOver&&) = default;

    // The compact UTF-8 JSON {"dek":…,"auth_token":…}, members in that order.
    SecretBytes encode() const;
    // Throws WebLoginError naming only the kind of failure: neither the text nor a parser's
    // message (which may quote it) leaves this function.
    static WebLoginHandOver decode(const SecretBytes& plaintext);
};

}  // namespace sorvantik
