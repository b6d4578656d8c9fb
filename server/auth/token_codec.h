#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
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
// Safe to use from any thread.
class TokenCodec
{
public:
    explicit TokenCodec(QByteArray secret);

    QString issue(const TokenClaims& claims) const;
    // None for a token that is malformed or not signed by this server.
    std::optional<TokenClaims> read(const QString& token) const;

private:
    std::optional<TokenClaims> verify(const QString& token) const;

    QByteArray m_secret;
    // The claims of tokens verified lately: a request's token is read on the listener's thread
    // (its account orders the work) and again by its handler, and a device sends the same token
    // for a while. The secret never changes, so a token once verified stays verified.
    static constexpr qsizetype kVerifiedKept = 1024;
    mutable QMutex m_verifiedLock;
    mutable QHash<QString, TokenClaims> m_verified;
};

}  // namespace sorvantik::server
