#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// The two kinds of teardown, in rank order: a sign-out outranks a revocation.
enum class TeardownKind { revoked, signOut };

// "Widerruf", "Abmelden": used in logs and failure texts.
QString teardownKindLabel(TeardownKind kind);
// Its stored name: "revoked", "signOut".
QString teardownKindName(TeardownKind kind);
std::optional<TeardownKind> teardownKindFromName(const QString& name);
int teardownKindRank(TeardownKind kind);

// Lower-case hexadecimal SHA-256 of the token's UTF-8 bytes: what a record is bound by.
QString tokenDigest(const QString& token);

// One pending teardown, bound to the sign-in whose access token has the digest `token`
// (none when no token could be read).
struct TeardownRecord
{
    TeardownKind kind;
    QString reason;
    std::optional<QString> token;

    // {"v":1,"kind":…,"reason":…,"token":…} in that key order; "token" only when known.
    QString encode() const;
    // None for anything but a version-1 object with a known kind and a text reason.
    static std::optional<TeardownRecord> decode(const QString& text);

    friend bool operator==(const TeardownRecord&, const TeardownRecord&) = default;
};

}  // namespace sorvantik
