#pragma once

#include "packages/schema/school_years_table.h"
#include "packages/school_year/i_school_year_repository.h"

#include <memory>

namespace sorvantik {

class AppDatabase;
class DataEncryptionService;

// The stored bounds of the school years in `school_years`: one row per label under the label's
// deterministic id (every device finds the same row), label and bounds field-encrypted. Reads
// skip rows they cannot read; the next upsert of that label heals the row.
class SchoolYearRepositoryImpl final : public ISchoolYearRepository
{
public:
    SchoolYearRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption);

    QCoro::Task<QMap<QString, SchoolYearConfig>> getAll() override;
    QCoro::Task<QMap<QString, SchoolYearConfig>> getAll(WriteScope& scope) override;
    Stream<QMap<QString, SchoolYearConfig>> watchAll() override;
    // Equal stored bounds write nothing (no updated_at, no outbox entry); unreadable stored bounds
    // are overwritten, the stored label kept.
    QCoro::Task<void> upsert(QString label, SchoolYearConfig config) override;
    QCoro::Task<void> deleteForLabel(QString label) override;
    QCoro::Task<void> deleteForLabel(WriteScope& scope, QString label) override;

    // The bounds of the rows that decrypt, by label, as getAll gives them.
    static QMap<QString, SchoolYearConfig> readable(const DataEncryptionService& encryption,
                                                    const QList<db::SchoolYear>& rows);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
