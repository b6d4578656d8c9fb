/*
 * Walks the encrypted fields of the sync contract, fetches one non-null value for each from the
 * given database and tries to decrypt it. The first success ends the walk; otherwise the answer
 * depends on whether a row was seen at all.
 */
#include "app/core/services/backup/backup_probe.h"

#include "app/core/database/sql_executor.h"
#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/sync/sync_contract.h"

namespace sorvantik {

QCoro::Task<BackupProbe> probeBackup(const SqlExecutor& database, const DataEncryptionService& encryption)
{
    bool seen = false;
    for (const SyncTable& table : syncContract()) {
        for (const FieldId& field : table.encryptedFields) {
            // Drops the table name and one separator character: for a table name of five letters,
            // the column starts at index 6.
            const QString column = field.text().mid(table.name.size() + 1);
            // Table and column names come from our own contract, never from the file.
            const SqlRows rows =
                co_await database.select(QStringLiteral("SELECT ") + table.primaryKey + QStringLiteral(" AS pk, ")
                                         + column + QStringLiteral(" AS wert FROM ") + table.name
                                         + QStringLiteral(" WHERE ") + column + QStringLiteral(" IS NOT NULL LIMIT 1"));
            if (rows.isEmpty()) {
                continue;
            }
            // Set before the value is read, so a value that is not text still counts as seen and
            // leads to foreign, not to unverifiable.
            seen = true;
            const SqlRow& row = rows.first();
            std::optional<QString> recordId;
            std::optional<QString> value;
            try {
                recordId = row.optionalText(QStringLiteral("pk"));
                value = row.optionalText(QStringLiteral("wert"));
            } catch (const StateError&) {
                // A value that is not text opens with no key.
            }
            if (!recordId || !value) {
                continue;
            }
            // The record id is part of the decryption context, which is why the query fetches the
            // primary key as well.
            const DecryptOutcome outcome =
                encryption.tryDecryptField(*value, FieldCryptoContext{.recordId = *recordId, .field = field});
            if (std::holds_alternative<DecryptOk>(outcome)) {
                co_return BackupProbe::verified;
            }
        }
    }
    co_return seen ? BackupProbe::foreign : BackupProbe::unverifiable;
}

}  // namespace sorvantik
