#pragma once

#include "app/core/database/tests/database_fixture.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/field_crypto_context.h"
#include "packages/crypto/tests/test_key.h"
#include "tests/support/wait_for.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace sorvantik::test {

// The main database with the full schema and foreign keys on, real field encryption under the
// fixed test key, and the small reads the repository tests check the stored rows with.
class EncryptedDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db = std::shared_ptr<AppDatabase>(&mainDatabase(), [](AppDatabase*) {});
    }

    static FieldCryptoContext context(const QString& id, const char* field)
    {
        return FieldCryptoContext{id, FieldId(QString::fromLatin1(field))};
    }

    qint64 count(const QString& sql)
    {
        const SqlRows rows = sorvantik::test::waitFor(db->select(sql));
        return std::holds_alternative<qint64>(rows.first().at(0)) ? std::get<qint64>(rows.first().at(0)) : -1;
    }

    // The first column of every row as text ("NULL" for a null).
    QStringList texts(const QString& sql, QList<SqlValue> args = {})
    {
        QStringList values;
        for (const SqlRow& row : sorvantik::test::waitFor(db->select(sql, args))) {
            const SqlValue& value = row.at(0);
            values.append(isNull(value)                           ? QStringLiteral("NULL")
                          : std::holds_alternative<qint64>(value) ? QString::number(std::get<qint64>(value))
                                                                  : std::get<QString>(value));
        }
        return values;
    }

    qint64 outboxCount() { return count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")); }

    // The whole database file as bytes, for looking for clear text.
    QByteArray rawFile()
    {
        sorvantik::test::waitFor(db->execute(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
        QByteArray bytes;
        for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(mainPath() + suffix);
            if (file.open(QIODevice::ReadOnly)) {
                bytes += file.readAll();
            }
        }
        return bytes;
    }

    std::shared_ptr<DataEncryptionService> encryption = std::make_shared<DataEncryptionService>(testKey());
    std::shared_ptr<AppDatabase> db;
};

}  // namespace sorvantik::test
