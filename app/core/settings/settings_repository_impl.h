#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/schema/app_settings_table.h"

#include <QString>

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// The rows of `app_settings`: one synchronised setting per key, its value a field cipher text bound
// to the key, so a value copied under another key does not open.
class SettingsRepositoryImpl final : public ISettingsRepository
{
public:
    SettingsRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    // Rows that do not decrypt are left out, each with a warning.
    QCoro::Task<QList<AppSettingEntity>> getSettings() override;
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope& scope) override;
    // Every emission decrypted and filtered as getSettings does.
    Stream<QList<AppSettingEntity>> watchSettings() override;
    // Stores the encoded value of one setting. An equal stored value writes nothing (no outbox
    // entry, no sync traffic); a stored value that does not decrypt is overwritten, which heals it.
    QCoro::Task<void> saveSetting(QString key, QString value) override;
    QCoro::Task<void> saveSetting(WriteScope& scope, QString key, QString value) override;
    QCoro::Task<void> setRegion(QString country, QString region) override;

    // The rows that decrypt, as getSettings gives them (also for a read of its own).
    static QList<AppSettingEntity> readable(const DataEncryptionService& encryption, const QList<db::AppSetting>& rows);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
