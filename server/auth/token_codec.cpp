/*
 * Issues and checks access tokens made of three Base64url parts: header, claims and signature.
 * read answers from m_verified when it can and otherwise runs verify, keeping only tokens that
 * passed. verify tests the signature before it parses the claims, so the JSON parser sees only
 * bytes signed with the secret. Expiry is not judged here; authenticate does that.
 */
#include "server/auth/token_codec.h"

#include "packages/crypto/primitives/hmac_sha256.h"
#include "server/auth/key_verifier.h"

#include <QList>

#include <nlohmann/json.hpp>

namespace sorvantik::server {

namespace {

constexpr auto kUrl = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The one header this server signs: another algorithm, type or a `crit` member is no token of ours.
const QByteArray kHeader = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})");

QByteArray encode(const QByteArray& bytes)
{
    return bytes.toBase64(kUrl);
}

std::optional<QByteArray> decode(const QByteArray& text)
{
    auto result = QByteArray::fromBase64Encoding(text, kUrl | QByteArray::AbortOnBase64DecodingErrors);
    return result ? std::optional<QByteArray>(*result) : std::nullopt;
}

}  // namespace

TokenCodec::TokenCodec(QByteArray secret)
    : m_secret(std::move(secret))
{
}

QString TokenCodec::issue(const TokenClaims& claims) const
{
    const nlohmann::ordered_json payload = {
        {"sub", claims.sub.toStdString()}, {"sid", claims.sid.toStdString()}, {"iat", claims.iat}, {"exp", claims.exp}};
    // The signature covers the encoded text, so verify can recompute it from the received parts
    // without writing the JSON again.
    const QByteArray signingInput = encode(kHeader) + '.' + encode(QByteArray::fromStdString(payload.dump()));
    return QString::fromLatin1(signingInput + '.' + encode(hmacSha256(m_secret, signingInput)));
}

std::optional<TokenClaims> TokenCodec::read(const QString& token) const
{
    {
        // The lock is not held during verify. Two threads may then check the same new token at
        // once; both store equal claims.
        const QMutexLocker lock(&m_verifiedLock);
        if (const auto found = m_verified.constFind(token); found != m_verified.cend()) {
            return *found;
        }
    }
    auto claims = verify(token);
    if (claims) {
        const QMutexLocker lock(&m_verifiedLock);
        // A full table is emptied whole: the 1025th distinct token ends up alone in it. Dropped
        // tokens are simply verified again.
        if (m_verified.size() >= kVerifiedKept) {
            m_verified.clear();
        }
        m_verified.insert(token, *claims);
    }
    return claims;
}

std::optional<TokenClaims> TokenCodec::verify(const QString& token) const
{
    const QByteArray text = token.toLatin1();
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto signature = decode(parts[2]);
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (!signature || !sameBytes(*signature, hmacSha256(m_secret, signingInput))) {
        return std::nullopt;
    }
    // Signed with our secret is not enough: the header must be the one we write, byte for byte.
    if (decode(parts[0]) != kHeader) {
        return std::nullopt;
    }
    const auto payloadBytes = decode(parts[1]);
    if (!payloadBytes) {
        return std::nullopt;
    }
    // With exceptions off, broken JSON gives a discarded value, which fails the object test below.
    const auto payload =
        nlohmann::ordered_json::parse(payloadBytes->constBegin(), payloadBytes->constEnd(), nullptr, false);
    // A missing member reads as null and so fails its type test. Only iat may be absent; it then
    // becomes 0.
    if (!payload.is_object() || !payload.value("sub", nlohmann::ordered_json()).is_string()
        || !payload.value("sid", nlohmann::ordered_json()).is_string()
        || !payload.value("exp", nlohmann::ordered_json()).is_number_integer()) {
        return std::nullopt;
    }
    return TokenClaims{QString::fromStdString(payload["sub"].get<std::string>()),
                       QString::fromStdString(payload["sid"].get<std::string>()), payload.value("iat", qint64(0)),
                       payload["exp"].get<qint64>()};
}

}  // namespace sorvantik::server
