/*
 * Encrypts selected columns of an outgoing row and opens them again in an incoming answer, both
 * led by the field list of the sync contract. On the way out a value becomes text and then cipher
 * text; on the way in the plain text gets its JSON kind back. Both directions build the same
 * context from record id, table and column, so a change to how one side forms it must be made on
 * the other too. No state is kept between calls.
 */
#include "packages/sync/sync_field_crypto.h"

#include "packages/core/app_error.h"
#include "packages/sync/sync_contract.h"

#include <limits>
#include <optional>
#include <set>

namespace sorvantik {

namespace {

// Text is taken without its JSON quotes, since dump() would add them; the number 12 goes out as
// "12".
QString wireText(const SyncRecordJson& value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString::fromStdString(value.dump());
}

// Optional minus and digits only, within 64 bits: "2.0", "+2" and " 2" do not count.
std::optional<int64_t> decimalInteger(const QString& text)
{
    // An empty text and a lone minus both have a size equal to start and are refused. Twenty
    // characters are enough for the longest 64-bit value, "-9223372036854775808".
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    if (text.size() == start || text.size() > 20) {
        return std::nullopt;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < u'0' || text.at(i) > u'9') {
            return std::nullopt;
        }
    }
    // Digits alone do not prove the range: 9999999999999999999 passes the loop, but overflows here
    // and is refused.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return int64_t(value);
}

SyncRecordJson plainValue(const QString& plain, Tier2Kind kind)
{
    switch (kind) {
    case Tier2Kind::integer:
        if (const auto number = decimalInteger(plain)) {
            return *number;
        }
        throw FormatException(QStringLiteral("Kein ganzzahliger Wert"));
    // Any text other than "true" becomes false without an error, unlike an integer, which must
    // parse.
    case Tier2Kind::boolean:
        return plain == QStringLiteral("true");
    case Tier2Kind::text:
        break;
    }
    return plain.toStdString();
}

}  // namespace

SyncRecordJson SyncFieldCrypto::encryptOutbound(const QString& table, SyncRecordJson row,
                                                const DataEncryptionService& encryption, const QString& recordId)
{
    const SyncTable* spec = kSyncTableByName().find(table);
    if (!spec || spec->tier2Fields.isEmpty() || !row.is_object()) {
        return row;
    }
    for (const Tier2Field& field : spec->tier2Fields) {
        const auto found = row.find(field.column.toStdString());
        if (found == row.end() || found->is_null()) {
            continue;
        }
        const FieldCryptoContext context{recordId, FieldId(table, field.column)};
        *found = encryption.encryptField(wireText(*found), context).toStdString();
    }
    return row;
}

QList<RecordRef> SyncFieldCrypto::decryptResponse(SyncRecordJson& body, const DataEncryptionService& encryption)
{
    QList<RecordRef> failed;
    if (!body.is_object()) {
        return failed;
    }
    for (const SyncTable& table : syncContract()) {
        if (table.tier2Fields.isEmpty()) {
            continue;
        }
        const auto section = body.find(table.name.toStdString());
        if (section == body.end() || !section->is_array()) {
            continue;
        }
        const std::string key = table.primaryKey.toStdString();
        // Indexes are only collected here, because erasing inside the loop would shift the
        // elements still to be visited.
        std::set<size_t> broken;
        for (size_t index = 0; index < section->size(); ++index) {
            SyncRecordJson& element = (*section)[index];
            if (!element.is_object()) {
                continue;
            }
            const auto id = element.find(key);
            if (id == element.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
                continue;
            }
            const QString recordId = QString::fromStdString(id->get<std::string>());
            try {
                for (const Tier2Field& field : table.tier2Fields) {
                    const auto value = element.find(field.column.toStdString());
                    if (value == element.end() || !value->is_string() || value->get_ref<const std::string&>().empty()) {
                        continue;
                    }
                    const FieldCryptoContext context{recordId, FieldId(table.name, field.column)};
                    const QString plain =
                        encryption.decryptField(QString::fromStdString(value->get<std::string>()), context);
                    *value = plainValue(plain, field.kind);
                }
            } catch (const AppError&) {
                // Fields opened before the failing one are already in clear in this element, so
                // the whole element goes, not just the one value.
                broken.insert(index);
                failed.append(RecordRef{recordId, table.name});
            }
        }
        // Erases from the highest index down, so the smaller ones stay valid: with 1 and 3 broken,
        // 3 goes first and 1 still names the right element.
        for (auto index = broken.rbegin(); index != broken.rend(); ++index) {
            section->erase(*index);
        }
    }
    return failed;
}

}  // namespace sorvantik
