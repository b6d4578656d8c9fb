/*
 * Keeps school-year bounds as encrypted rows. A label is turned into its deterministic row id, so
 * an upsert or a delete finds its row without decrypting labels, and that id is part of the
 * context both fields are encrypted under. Reads by query, by write scope and by watch share one
 * tolerant decoder. An upsert instead decrypts its single row itself, inside a transaction, to
 * decide between inserting, leaving alone and updating.
 */
#include "app/core/school_year/school_year_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/write/db_write_scope.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/school_years_table.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/core/utils/tolerant_row_map.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/record_id_input.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

const QString tableLabel = QStringLiteral("school_years");

// Decrypting needs the same id and field as encrypting did, so a row cannot get another id unless
// its fields are encrypted anew.
FieldCryptoContext labelContext(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<db::SchoolYearsTable, &db::SchoolYear::encryptedLabel>()};
}

FieldCryptoContext configContext(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<db::SchoolYearsTable, &db::SchoolYear::encryptedConfig>()};
}

// Exceptions pass to the caller: readable leaves them to tolerantRowMap, upsert catches them
// itself.
SchoolYearConfig storedConfig(const DataEncryptionService& encryption, const db::SchoolYear& row)
{
    return SchoolYearConfig::fromWire(encryption.decryptField(row.encryptedConfig, configContext(row.id)));
}

}  // namespace

QMap<QString, SchoolYearConfig> SchoolYearRepositoryImpl::readable(const DataEncryptionService& encryption,
                                                                   const QList<db::SchoolYear>& rows)
{
    // Label and bounds are decoded as a pair, so a row drops out whole if either fails. The last
    // function supplies the id, which names a row even when its label does not open.
    const auto decoded = tolerantRowMap(
        tableLabel, rows,
        [&](const db::SchoolYear& row) {
            return std::pair(encryption.decryptField(row.encryptedLabel, labelContext(row.id)),
                             storedConfig(encryption, row));
        },
        [](const db::SchoolYear& row) { return row.id; });
    QMap<QString, SchoolYearConfig> configs;
    for (const auto& [label, config] : decoded) {
        // insert replaces, so of two rows with the same label the later one in the list wins.
        configs.insert(label, config);
    }
    return configs;
}

SchoolYearRepositoryImpl::SchoolYearRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                   std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
{
}

QCoro::Task<QMap<QString, SchoolYearConfig>> SchoolYearRepositoryImpl::getAll()
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto query = selectRows<db::SchoolYearsTable>(*database);
    const QList<db::SchoolYear> rows = co_await query;
    co_return readable(*encryption, rows);
}

Stream<QMap<QString, SchoolYearConfig>> SchoolYearRepositoryImpl::watchAll()
{
    // The mapping captures the service and not the repository, so the stream can go on after the
    // repository is gone.
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    return watchRowsGuarded(*m_database, QStringLiteral("SELECT * FROM school_years"))
        .map([encryption](const SqlRows& rows) { return readable(*encryption, db::SchoolYearsTable::mapAll(rows)); });
}

QCoro::Task<void> SchoolYearRepositoryImpl::upsert(QString label, SchoolYearConfig config)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const QString id = encryption->deterministicId(RecordIdInput::schoolYear(label));
    // Compare and write in one transaction, so two saves of one year cannot interleave.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = selectRows<db::SchoolYearsTable>(scope, QStringLiteral("id = ?"), {id});
        const QList<db::SchoolYear> rows = co_await reading;
        // The first save of a label writes both fields; later saves leave the encrypted label
        // alone.
        if (rows.isEmpty()) {
            db::SchoolYear row{id, encryption->encryptField(label, labelContext(id)),
                               encryption->encryptField(config.toWire(), configContext(id)), Instant::now()};
            auto inserting = insertRow<db::SchoolYearsTable>(scope, std::move(row));
            co_await inserting;
            co_return;
        }
        try {
            // Equal bounds end the lambda here, and the transaction finishes without a write.
            if (storedConfig(*encryption, rows.first()) == config) {
                co_return;
            }
        } catch (...) {
            // The failure is logged and not rethrown, so control reaches the update below, which
            // has to stand outside the handler because co_await is not allowed in one. The try
            // covers the comparison alone; an error of the update still reaches the caller.
            AppLogger::warn(QStringLiteral("school_years[\"") + id
                                + QStringLiteral("\"] config unlesbar – wird überschrieben (Heilung)"),
                            LogArea::crypto, std::current_exception());
        }
        // The companion carries just the columns to change. encrypted_label is not among them, so
        // its stored text stays the same.
        db::SchoolYearsCompanion changes;
        changes.set<&db::SchoolYear::encryptedConfig>(encryption->encryptField(config.toWire(), configContext(id)));
        changes.set<&db::SchoolYear::updatedAt>(Instant::now());
        auto updating =
            updateCompanion<db::SchoolYearsTable>(scope, std::move(changes), QStringLiteral("id = ?"), {id});
        co_await updating;
    };
    // The lambda captures by reference and is a coroutine that reaches its captures through the
    // closure. Both hold because write, the parameters and the locals live in this frame until the
    // transaction has been awaited.
    auto transaction = database->transaction(write);
    co_await transaction;
}

// Reads inside the caller's write scope instead of opening a transaction. The scope is held by
// reference, so it must live until the task has finished.
QCoro::Task<QMap<QString, SchoolYearConfig>> SchoolYearRepositoryImpl::getAll(WriteScope& scope)
{
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    auto query = selectRows<db::SchoolYearsTable>(DbWriteScope::of(scope));
    const QList<db::SchoolYear> rows = co_await query;
    co_return readable(*encryption, rows);
}

QCoro::Task<void> SchoolYearRepositoryImpl::deleteForLabel(WriteScope& scope, QString label)
{
    // The id comes from the label given, not from the stored one, so a row that cannot be
    // decrypted can be deleted too. A label without a row matches nothing.
    const QString id = m_encryption->deterministicId(RecordIdInput::schoolYear(label));
    auto removing = DbWriteScope::of(scope).remove(QStringLiteral("DELETE FROM school_years WHERE id = ?"), {id});
    co_await removing;
}

QCoro::Task<void> SchoolYearRepositoryImpl::deleteForLabel(QString label)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const QString id = m_encryption->deterministicId(RecordIdInput::schoolYear(label));
    // The same delete in a transaction of its own; the id and this lambda stay in the frame until
    // it is done.
    auto remove = [&](DbScope& scope) -> QCoro::Task<void> {
        auto removing = scope.remove(QStringLiteral("DELETE FROM school_years WHERE id = ?"), {id});
        co_await removing;
    };
    auto transaction = database->transaction(remove);
    co_await transaction;
}

}  // namespace sorvantik
