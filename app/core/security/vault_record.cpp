/*
 * Converts the vault record to JSON text and back, and makes changed copies of it. Decoding is all
 * or nothing: one missing or ill-typed required field, or a malformed optional one, yields no
 * record at all. Encoding checks nothing, so a record with a bad salt or secret is written but not
 * read back.
 */
#include "app/core/security/vault_record.h"

#include "packages/crypto/strict_base64.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

constexpr int kVersion = 2;
constexpr int kVaultSecretLength = 32;

// The decoded length of strict Base64, or -1.
qsizetype decodedLength(const std::string& text)
{
    try {
        return decodeBase64Strict(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))).size();
    } catch (const std::exception&) {
        // No length check below accepts -1, so bad Base64 and a wrong length are turned down by
        // the same comparison.
        return -1;
    }
}

}  // namespace

VaultRecord VaultRecord::withAttempts(int failedCount, std::optional<Instant> waitUntil) const
{
    // Both values are replaced together; passing no time clears an earlier waiting time.
    VaultRecord copy = *this;
    copy.failed = failedCount;
    copy.until = waitUntil;
    return copy;
}

VaultRecord VaultRecord::withBioSlot(std::optional<BioSlot> slot) const
{
    VaultRecord copy = *this;
    copy.bio = slot;
    return copy;
}

QString VaultRecord::encode() const
{
    // The ordered variant keeps insertion order; plain nlohmann::json would sort the keys.
    nlohmann::ordered_json json;
    json["v"] = kVersion;
    json["salt"] = salt.toStdString();
    json["secret"] = secret.toStdString();
    json["wrap"] = wrap.toStdString();
    // Without a slot the key is left out, not written as null, since decode rejects a null "bio".
    if (bio) {
        json["bio"] = *bio == BioSlot::a ? "a" : "b";
    }
    json["failed"] = failed;
    if (until) {
        json["until"] = until->epochMillis();
    }
    return QString::fromStdString(json.dump());
}

std::optional<VaultRecord> VaultRecord::decode(const QString& text)
{
    // With exceptions switched off, broken JSON comes back as a discarded value.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    const auto field = [&json](const char* key) -> const nlohmann::json* {
        const auto it = json.find(key);
        return it == json.end() ? nullptr : &*it;
    };
    const auto* version = field("v");
    const auto* salt = field("salt");
    const auto* secret = field("secret");
    const auto* wrap = field("wrap");
    const auto* failed = field("failed");
    // The version is compared as a double, so 2 and 2.0 pass and 2.5 does not. "failed" must be a
    // JSON integer, so 3.0 is rejected.
    if (!version || !version->is_number() || version->get<double>() != kVersion || !salt || !salt->is_string()
        || !secret || !secret->is_string() || !wrap || !wrap->is_string() || !failed || !failed->is_number_integer()) {
        return std::nullopt;
    }
    // The salt may have any length from one byte up, the secret exactly 32 bytes. The wrap is only
    // known to be a string here.
    if (decodedLength(salt->get<std::string>()) < 1
        || decodedLength(secret->get<std::string>()) != kVaultSecretLength) {
        return std::nullopt;
    }
    VaultRecord record;
    record.salt = QString::fromStdString(salt->get<std::string>());
    record.secret = QString::fromStdString(secret->get<std::string>());
    record.wrap = QString::fromStdString(wrap->get<std::string>());
    record.failed = failed->get<int>();
    if (const auto* bio = field("bio")) {
        if (*bio == "a") {
            record.bio = BioSlot::a;
        } else if (*bio == "b") {
            record.bio = BioSlot::b;
        } else {
            return std::nullopt;
        }
    }
    if (const auto* until = field("until")) {
        if (!until->is_number_integer()) {
            return std::nullopt;
        }
        try {
            record.until = Instant::fromEpochMillis(until->get<int64_t>());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return record;
}

}  // namespace sorvantik
