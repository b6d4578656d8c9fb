#pragma once

#include "app/features/export/class_export_data.h"

#include "app/core/database/app_database.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace sorvantik {

class DataEncryptionService;
class FieldDecryptor;

// Every class's lists at once, and what further selects of the same job gave, in their order.
struct AccountExportReading
{
    ClassExportData lists;
    QList<ReadOutcome> further;
};

// Reads the six lists of a class (or of every class) in one job on the database worker, so that no write lands
// between them (a pupil's grades never come from after the pupil list). Rows follow the
// repositories' rules: unreadable pupils, grades and overrides are skipped and reported, an
// unreadable status, marker or assessment fails the read.
class ClassExportReader
{
public:
    // Without a decryptor the reader keeps one of its own over the service's key.
    ClassExportReader(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption,
                      std::shared_ptr<FieldDecryptor> decryptor);

    QCoro::Task<ClassExportData> read(QString classId) const;
    // The six lists of every class, with `further` selects run in the same job.
    QCoro::Task<AccountExportReading> readAccount(QList<SqlStatement> further) const;

private:
    QCoro::Task<AccountExportReading> readSelects(QList<SqlStatement> selects) const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    std::shared_ptr<FieldDecryptor> m_decryptor;
};

}  // namespace sorvantik
