#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sorvantik::server {

// The claims of an access token; times in seconds since 1970.
struct TokenClaims
{
    QString sub;  // account id
    QString sid;  // session id
    qint64 iat = 0;
    qint64 exp = 0;
};

// Access tokens in the JWT shape, signed with HMAC-SHA256 under the server's secret. The
// signature only proves the server made the token; the session row decides whether it counts.
class TokenCodec
{
public:
    explicit TokenCodec(QByteArray secret);

    QString issue(const TokenClaims& claims) const;
    // None for a token that is malformed or not signed by this server.
    std::optional<TokenClaims> read(const QString& token) const;

private:
    QByteArray m_secret;
};

}  // namespace sorvantik::server
