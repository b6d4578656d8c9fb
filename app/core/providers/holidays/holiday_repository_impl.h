#pragma once

#include "packages/holidays/i_holiday_reference_store.h"
#include "packages/holidays/i_holiday_repository.h"
#include "packages/schema/sql_value.h"

#include <QString>

#include <memory>

namespace sorvantik {

class AppDatabase;
class DbScope;
class SqlExecutor;
class DataEncryptionService;

// The holidays of the local database for one country and region: the download cache
// (holiday_cache_entries, local to the device) merged with the teacher's own rows and hidden
// downloaded spans (holidays, synchronised, names encrypted). A change of region builds a new one.
class HolidayRepositoryImpl final : public IHolidayRepository, public IHolidayReferenceStore
{
public:
    HolidayRepositoryImpl(std::shared_ptr<AppDatabase> database, std::shared_ptr<DataEncryptionService> encryption,
                          QString country, QString region);

    Stream<QList<HolidayEntity>> watchHolidays(QString label) override;
    Stream<QList<HolidayEntity>> watchManagedHolidays(QString label) override;
    QCoro::Task<QList<HolidayEntity>> getHolidays(QString label) override;
    QCoro::Task<QList<HolidayEntity>> getAllUserHolidays() override;

    QCoro::Task<void> suppress(HolidayEntity holiday) override;
    QCoro::Task<void> unsuppress(HolidayEntity holiday) override;
    QCoro::Task<void> addHoliday(QString name, DaySpan span, QString label) override;
    QCoro::Task<void> deleteHoliday(HolidayEntity holiday) override;

    QCoro::Task<int> countForYears(QSet<QString> labels) override;
    QCoro::Task<int> countForYears(WriteScope& scope, QSet<QString> labels) override;
    QCoro::Task<QSet<QString>> getYearsWithHolidays() override;
    Stream<QSet<QString>> watchYearsWithHolidays() override;
    QCoro::Task<void> deleteHolidaysForYear(QString label) override;
    QCoro::Task<void> deleteHolidaysForYear(WriteScope& scope, QString label) override;

    QCoro::Task<bool> hasCache(QString country, QString region, QString label) override;
    QCoro::Task<void> replaceCache(QString country, QString region, QString label,
                                   QList<HolidayFetchResult> holidays) override;
    QCoro::Task<void> removeOrphanedSuppressed(DaySpan window, QSet<QString> keys) override;

    // The teacher's own rows of a select of whole holidays rows, as getAllUserHolidays gives them
    // (strict: an unknown source or a name that does not open throws).
    static QList<HolidayEntity> userHolidaysOf(const DataEncryptionService& encryption, const SqlRows& rows);

private:
    Stream<QList<HolidayEntity>> watchMerged(QString label, bool withHidden);
    // The statements shared by the forms with and without a running write.
    static QCoro::Task<int> countVia(const SqlExecutor& database, QSet<QString> labels);
    static QCoro::Task<void> deleteYearVia(DbScope& scope, QString label);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DataEncryptionService> m_encryption;
    QString m_country;
    QString m_region;
};

}  // namespace sorvantik
