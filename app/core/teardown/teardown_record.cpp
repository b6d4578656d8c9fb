/*
 * Turns a teardown record into the JSON text kept in the preferences and back. Decoding is strict
 * and reports unusable text as an empty optional, which lets the journal drop it. The kind names
 * are part of the stored format, so renaming one makes records already stored unreadable.
 */
#include "app/core/teardown/teardown_record.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace sorvantik {

QString teardownKindLabel(TeardownKind kind)
{
    return kind == TeardownKind::revoked ? QStringLiteral("Widerruf") : QStringLiteral("Abmelden");
}

QString teardownKindName(TeardownKind kind)
{
    return kind == TeardownKind::revoked ? QStringLiteral("revoked") : QStringLiteral("signOut");
}

std::optional<TeardownKind> teardownKindFromName(const QString& name)
{
    for (const TeardownKind kind : {TeardownKind::revoked, TeardownKind::signOut}) {
        if (teardownKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// The rank is the enumerator's position, revoked 0 and signOut 1; reordering the enum would change
// which record TeardownJournal::begin keeps.
int teardownKindRank(TeardownKind kind)
{
    return static_cast<int>(kind);
}

QString tokenDigest(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TeardownRecord::encode() const
{
    // The ordered type fixes the key order, and the journal relies on equal records giving
    // identical text when it decides whether a stored record may be removed.
    nlohmann::ordered_json json;
    json["v"] = 1;
    json["kind"] = teardownKindName(kind).toStdString();
    json["reason"] = reason.toStdString();
    if (token) {
        json["token"] = token->toStdString();
    }
    return QString::fromStdString(json.dump());
}

std::optional<TeardownRecord> TeardownRecord::decode(const QString& text)
{
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so ends in the check below.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto version = json.find("v");
    // Compared as a number, so 1 and 1.0 pass while 2, true and the string "1" are refused.
    if (version == json.end() || !version->is_number() || version->get<double>() != 1.0) {
        return std::nullopt;
    }
    const auto kindName = json.find("kind");
    const auto reason = json.find("reason");
    if (kindName == json.end() || !kindName->is_string() || reason == json.end() || !reason->is_string()) {
        return std::nullopt;
    }
    const auto kind = teardownKindFromName(QString::fromStdString(kindName->get<std::string>()));
    if (!kind) {
        return std::nullopt;
    }
    std::optional<QString> token;
    const auto stored = json.find("token");
    if (stored != json.end() && !stored->is_null()) {
        // A missing or null token means no digest. Any other type rejects the whole record, since
        // reading it as none would loosen the binding to a sign-in.
        if (!stored->is_string()) {
            return std::nullopt;
        }
        token = QString::fromStdString(stored->get<std::string>());
    }
    return TeardownRecord{*kind, QString::fromStdString(reason->get<std::string>()), token};
}

}  // namespace sorvantik
