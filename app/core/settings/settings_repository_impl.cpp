/*
 * Keeps the settings as encrypted rows of app_settings. Reads select the rows and pass them
 * through readable, which drops what tryDecryptValue cannot open; writes go through saveInScope,
 * which decrypts the stored row first and writes only on a difference. Calls without a scope open
 * their own access to the database, and those with a WriteScope run inside the caller's. The
 * asynchronous methods copy the shared pointers they need into locals, because the repository may
 * be gone once they are suspended.
 */
#include "app/core/settings/settings_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/write/db_write_scope.h"
#include "packages/schema/app_settings_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"
#include "packages/crypto/cipher_version.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/observability/app_logger.h"

#include <optional>

namespace sorvantik {

namespace {

// Endings for the warnings of tryDecryptValue: a read skips the row, a save replaces it.
const QString skippedContext = QStringLiteral("Zeile übersprungen");
const QString healedContext = QStringLiteral("wird überschrieben (Heilung)");

// Ties a cipher text to its setting key and to the value column. Encryption and decryption must
// both use it, or the text does not open again.
FieldCryptoContext valueContext(const QString& key)
{
    return FieldCryptoContext{key, fieldIdOf<db::AppSettingsTable, &db::AppSetting::value>()};
}

// The plain value, or none with a warning that says why and what happens to the row.
std::optional<QString> tryDecryptValue(const DataEncryptionService& encryption, const QString& key,
                                       const QString& cipherText, const QString& contextText)
{
    const DecryptOutcome outcome = encryption.tryDecryptField(cipherText, valueContext(key));
    const QString row = QStringLiteral("app_settings[\"") + key + QStringLiteral("\"]: ");
    if (const auto* ok = std::get_if<DecryptOk>(&outcome)) {
        return ok->value;
    }
    if (std::holds_alternative<DecryptCorrupt>(outcome)) {
        // Only this case hands an exception to the log; the other two are told in words alone.
        AppLogger::warn(row + QStringLiteral("INTEGRITÄTSFEHLER – ") + contextText, LogArea::crypto,
                        std::make_exception_ptr(DecryptFailure(outcome)));
    } else if (const auto* newer = std::get_if<DecryptUnsupportedFormat>(&outcome)) {
        // The numbers are filled in before the pieces are joined, so a percent sign in the key or
        // the context text is never taken for a placeholder. Version 0 against a known 1 reads
        // "Chiffrat-Version 0, diese App kennt 1".
        AppLogger::warn(row
                            + QStringLiteral("Chiffrat-Version %1, diese App kennt %2 – die Daten sind in Ordnung, "
                                             "diese App ist zu alt. ")
                                  .arg(newer->version)
                                  .arg(kCipherVersion)
                            + contextText,
                        LogArea::crypto);
    } else if (const auto* foreign = std::get_if<DecryptForeignKey>(&outcome)) {
        // An unknown key id is also what one damaged header byte gives: no blame on the device's key.
        AppLogger::warn(row + QStringLiteral("unbekannter Schlüssel oder beschädigter Text (") + foreign->keyId
                            + QStringLiteral(") – ") + contextText,
                        LogArea::crypto);
    }
    return std::nullopt;
}

// Writes the value unless the stored row decrypts to the same text; an unreadable row is overwritten.
QCoro::Task<void> saveInScope(DbScope& scope, const DataEncryptionService& encryption, QString key, QString value)
{
    // The column name is quoted because KEY is a word of SQL itself.
    auto query = selectRows<db::AppSettingsTable>(scope, QStringLiteral("\"key\" = ?"), {key});
    const QList<db::AppSetting> stored = co_await std::move(query);
    if (!stored.isEmpty()) {
        // The plain texts are compared, not the cipher texts: encrypting the same value again
        // gives another cipher text, so those would differ at every save.
        const auto current = tryDecryptValue(encryption, key, stored.first().value, healedContext);
        // An empty optional equals no string, not even an empty one, so an unreadable row goes on
        // to the write below.
        if (current == value) {
            co_return;
        }
    }
    // The time is taken only when a write follows; an equal value leaves the old time in place.
    db::AppSetting row{key, encryption.encryptField(value, valueContext(key)), Instant::now()};
    auto upsert = upsertRow<db::AppSettingsTable>(scope, std::move(row));
    co_await std::move(upsert);
}

}  // namespace

// Keeps the order of the rows, and the result may be shorter than the input. A row that stays
// unreadable is logged again at each read and each emission of the watch.
QList<AppSettingEntity> SettingsRepositoryImpl::readable(const DataEncryptionService& encryption,
                                                         const QList<db::AppSetting>& rows)
{
    QList<AppSettingEntity> settings;
    for (const db::AppSetting& row : rows) {
        if (auto value = tryDecryptValue(encryption, row.key, row.value, skippedContext)) {
            settings.append(AppSettingEntity{row.key, *value, row.updatedAt});
        }
    }
    return settings;
}

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
{
}

QCoro::Task<QList<AppSettingEntity>> SettingsRepositoryImpl::getSettings()
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto query = selectRows<db::AppSettingsTable>(*database);
    const QList<db::AppSetting> rows = co_await std::move(query);
    co_return readable(*encryption, rows);
}

QCoro::Task<QList<AppSettingEntity>> SettingsRepositoryImpl::getSettings(WriteScope& scope)
{
    // No transaction is opened here. The scope is only borrowed, so the caller must keep it alive
    // until the task has ended.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto query = selectRows<db::AppSettingsTable>(DbWriteScope::of(scope));
    const QList<db::AppSetting> rows = co_await std::move(query);
    co_return readable(*encryption, rows);
}

Stream<QList<AppSettingEntity>> SettingsRepositoryImpl::watchSettings()
{
    // The mapping captures the encryption service and not the repository, so the stream can go on
    // decrypting after the repository is destroyed.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    return watchRowsGuarded(*m_database, QStringLiteral("SELECT * FROM app_settings"))
        .map([encryption](const SqlRows& rows) { return readable(*encryption, db::AppSettingsTable::mapAll(rows)); });
}

QCoro::Task<void> SettingsRepositoryImpl::saveSetting(QString key, QString value)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // Compare and write in one transaction, so two saves of one key cannot interleave.
    auto save = [&](DbScope& scope) -> QCoro::Task<void> { co_await saveInScope(scope, *encryption, key, value); };
    // The lambda captures by reference. That holds because this frame stays suspended until the
    // transaction ends, which keeps key, value, the service and the lambda object itself alive.
    auto transaction = database->transaction(save);
    co_await std::move(transaction);
}

QCoro::Task<void> SettingsRepositoryImpl::saveSetting(WriteScope& scope, QString key, QString value)
{
    // The compare and the write run in the scope handed in, so they are kept together only as far
    // as that scope keeps them.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto save = saveInScope(DbWriteScope::of(scope), *encryption, key, value);
    co_await std::move(save);
}

QCoro::Task<void> SettingsRepositoryImpl::setRegion(QString country, QString region)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // One transaction: a failed region row must not leave the new country beside the old region.
    auto save = [&](DbScope& scope) -> QCoro::Task<void> {
        // Each row is compared on its own: going from DE with BY to DE with BW finds the country
        // equal and writes the region alone.
        co_await saveInScope(scope, *encryption, SettingKeys::country.name, country);
        co_await saveInScope(scope, *encryption, SettingKeys::region.name, region);
    };
    // An exception from either save leaves the lambda and reaches the caller through this await.
    auto transaction = database->transaction(save);
    co_await std::move(transaction);
}

}  // namespace sorvantik
