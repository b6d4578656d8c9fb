/*
 * Stores holidays in two tables: holiday_cache_entries holds downloaded ones in clear, holidays
 * holds the user's own and hidden ones with encrypted names. Reads for a school year merge both in
 * one SQL statement; the rows become entities with sealed names, which are then opened with the
 * encryption service. A hidden holiday is a row of its own that matches a cache row by start and
 * end date, so replacing the cache does not undo the hiding. Writes that take several steps run in
 * a transaction, and the overloads with a WriteScope join the caller's.
 */
#include "app/core/providers/holidays/holiday_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/write/db_write_scope.h"
#include "app/core/database/watch/reader_watch.h"
#include "app/core/database/connection/row_reader.h"
#include "app/core/database/tables/field_id_of.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/record_id_input.h"
#include "packages/schema/calendar_date_converter.h"
#include "packages/schema/holidays_table.h"
#include "packages/schema/instant_converter.h"
#include "packages/schema/sql_value_reads.h"

#include <QUuid>

#include <sqlite3.h>

#include <array>

namespace sorvantik {

namespace {

// One statement over both tables, so a watch emits again after a change of either. A cache row
// gives way to an own row of the same span; a hidden span only flags (or hides) its cache row.
QString mergedSql(bool withHidden)
{
    // The numbered marks let the year, ?3, be used in both halves while it is bound once; callers
    // pass country, region, year in that order. Only an exact match of both dates counts: an own
    // row from 23 December to 6 January replaces a cache row of that span, but one ending on 5
    // January leaves it standing beside it.
    QString sql = QStringLiteral(
        "SELECT 1 AS from_cache, c.start_date, c.end_date, c.name, c.holiday_type, NULL AS id, "
        "NULL AS encrypted_name, NULL AS source, NULL AS updated_at, EXISTS (SELECT 1 FROM holidays s WHERE "
        "s.source = 'suppressed' AND s.start_date = c.start_date AND s.end_date = c.end_date) AS suppressed "
        "FROM holiday_cache_entries c WHERE c.country = ?1 AND c.region = ?2 AND c.school_year = ?3 "
        "AND NOT EXISTS (SELECT 1 FROM holidays m WHERE m.source = 'manual' AND m.start_date = c.start_date "
        "AND m.end_date = c.end_date)");
    if (!withHidden) {
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM holidays s WHERE s.source = 'suppressed' "
                              "AND s.start_date = c.start_date AND s.end_date = c.end_date)");
    }
    // Own rows are not filtered by region, so they stay when the region changes. Hidden rows are
    // not listed themselves; they act through the subqueries above. The order applies to the whole
    // union, by its second column, the start date.
    sql += QStringLiteral(
        " UNION ALL SELECT 0, start_date, end_date, NULL, NULL, id, encrypted_name, source, updated_at, 0 "
        "FROM holidays WHERE school_year = ?3 AND source = 'manual' ORDER BY 2 ASC");
    return sql;
}

const QString yearsSql = QStringLiteral("SELECT DISTINCT school_year FROM holidays");

// Sealing and opening a name both build their context here, so a name must be sealed under the
// very id its row is stored with.
FieldCryptoContext nameContext(const QString& id)
{
    return FieldCryptoContext{id, fieldIdOf<db::HolidaysTable, &db::Holiday::encryptedName>()};
}

// The merged select's columns by position; an own row's columns bear the names of the holidays table.
enum MergedColumn { fromCacheAt, startAt, endAt, nameAt, typeAt, idAt, sealedNameAt, sourceAt, updatedAt, hiddenAt };
// Has to keep the order of the enum above and of the select in mergedSql: sealedNameAt is 6, and
// so encrypted_name stands seventh in both. A column added in one place must be added in all
// three.
const std::array<QString, 10> mergedColumns{QStringLiteral("from_cache"),     QStringLiteral("start_date"),
                                            QStringLiteral("end_date"),       QStringLiteral("name"),
                                            QStringLiteral("holiday_type"),   QStringLiteral("id"),
                                            QStringLiteral("encrypted_name"), QStringLiteral("source"),
                                            QStringLiteral("updated_at"),     QStringLiteral("suppressed")};

// Marks the id of an entity that comes from the cache, which has no id column in the merged
// select. openName relies on it to tell clear names from sealed ones.
const QString cachePrefix = QStringLiteral("cache|");

CalendarDay dayOf(const SqlRow& row, const QString& column)
{
    return CalendarDateConverter::fromSql(row.value(column));
}

// An own row with its name still sealed; `value` gives a column by its merged position.
template<typename Value>
HolidayEntity sealedOwnHoliday(const Value& value, const QString& label, HolidaySource source)
{
    // The name slot holds the encrypted text until openName has run on the entity. Own rows carry
    // no holiday type, hence the empty optional.
    return HolidayEntity{
        textOf(value(idAt), mergedColumns[idAt]),
        textOf(value(sealedNameAt), mergedColumns[sealedNameAt]),
        DaySpan(CalendarDateConverter::fromSql(value(startAt)), CalendarDateConverter::fromSql(value(endAt))),
        label,
        source,
        std::nullopt,
        InstantConverter::fromSql(value(updatedAt))};
}

// One row of the merged select, an own row's name still sealed (strict: a value that does not
// read throws).
template<typename Value>
HolidayEntity sealedMergedHoliday(const Value& value, const QString& label)
{
    if (integerOf(value(fromCacheAt), mergedColumns[fromCacheAt]) == 0) {
        // More lenient than userHolidaysOf: a missing or unknown source counts as manual here,
        // which fits, since the select lets only manual rows through in its second half.
        const HolidaySource source =
            tryFromWire<HolidaySource>(optionalTextOf(value(sourceAt), mergedColumns[sourceAt]).value_or(QString()))
                .value_or(HolidaySource::manual);
        return sealedOwnHoliday(value, label, source);
    }
    const CalendarDay start = CalendarDateConverter::fromSql(value(startAt));
    const CalendarDay end = CalendarDateConverter::fromSql(value(endAt));
    // The id is built from the span, so it stays the same when the cache is replaced by rows with
    // the same dates. Cache rows have no time of change, so the epoch stands in for it.
    return HolidayEntity{cachePrefix + holidayKey(start, end),
                         textOf(value(nameAt), mergedColumns[nameAt]),
                         DaySpan(start, end),
                         label,
                         integerOf(value(hiddenAt), mergedColumns[hiddenAt]) != 0 ? HolidaySource::suppressed
                                                                                  : HolidaySource::backend,
                         fromWire<HolidayType>(textOf(value(typeAt), mergedColumns[typeAt])),
                         Instant::epoch()};
}

// Opens the name of an own row; the cache's names are stored in clear.
void openName(const DataEncryptionService& encryption, HolidayEntity& holiday)
{
    // Must run once per entity: it overwrites the sealed name with the clear one, and a second run
    // would try to decrypt clear text.
    if (!holiday.id.startsWith(cachePrefix)) {
        holiday.name = encryption.decryptField(holiday.name, nameContext(holiday.id));
    }
}

QList<HolidayEntity> mergedList(const DataEncryptionService& encryption, const SqlRows& rows, const QString& label)
{
    QList<HolidayEntity> holidays;
    holidays.reserve(rows.size());
    for (const SqlRow& row : rows) {
        // Reads by position, which works because these rows come from the merged select with its
        // fixed column order.
        holidays.append(sealedMergedHoliday([&row](int column) -> const SqlValue& { return row.at(column); }, label));
        openName(encryption, holidays.last());
    }
    return holidays;
}

// Builds the merged rows on the worker as it steps through them, straight from the statement; the
// main thread only opens the own rows' names.
class MergedHolidayReader final : public RowReader
{
public:
    explicit MergedHolidayReader(QString label)
        : m_label(std::move(label))
    {
    }

    void begin(const std::shared_ptr<const SqlColumns>&, qsizetype expectedRows) override
    {
        // Reserves space only; the number of rows is taken from the calls to row, not from this
        // expectation.
        m_holidays.reserve(expectedRows);
    }
    void row(sqlite3_stmt* statement) override
    {
        // The value is read from the statement at its current row, so the entity has to be
        // complete before the statement steps on.
        m_holidays.append(
            sealedMergedHoliday([statement](int column) { return columnValue(statement, column); }, m_label));
    }
    // Empties the reader by moving the list out, so it is meant to be called once, after the last
    // row.
    QList<HolidayEntity> take(const DataEncryptionService& encryption)
    {
        for (HolidayEntity& holiday : m_holidays) {
            openName(encryption, holiday);
        }
        return std::move(m_holidays);
    }

private:
    QString m_label;
    QList<HolidayEntity> m_holidays;
};

QSet<QString> yearsOf(const SqlRows& rows)
{
    QSet<QString> years;
    for (const SqlRow& row : rows) {
        years.insert(row.text(QStringLiteral("school_year")));
    }
    return years;
}

}  // namespace

// Country and region given here are used by the merged reads alone; hasCache and replaceCache take
// theirs as arguments and may concern another region.
HolidayRepositoryImpl::HolidayRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<DataEncryptionService> encryption, QString country,
                                             QString region)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
    , m_country(std::move(country))
    , m_region(std::move(region))
{
}

Stream<QList<HolidayEntity>> HolidayRepositoryImpl::watchMerged(QString label, bool withHidden)
{
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // The conversion captures the encryption service and the label by value instead of this, so
    // the stream does not need the repository to stay alive.
    return detail::convertRows<QList<HolidayEntity>>(
        watchRowsGuarded(*m_database, mergedSql(withHidden), {m_country, m_region, label}),
        [encryption, label](const SqlRows& rows) { return mergedList(*encryption, rows, label); });
}

Stream<QList<HolidayEntity>> HolidayRepositoryImpl::watchHolidays(QString label)
{
    return watchMerged(std::move(label), false);
}

Stream<QList<HolidayEntity>> HolidayRepositoryImpl::watchManagedHolidays(QString label)
{
    return watchMerged(std::move(label), true);
}

QCoro::Task<QList<HolidayEntity>> HolidayRepositoryImpl::getHolidays(QString label)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // The label goes in twice: the statement filters by it, and the reader puts it into each
    // entity, because the merged select returns no school year.
    auto reading = readThroughReader<QList<HolidayEntity>, MergedHolidayReader>(
        database, mergedSql(false), {m_country, m_region, label}, std::make_shared<MergedHolidayReader>(label),
        [encryption](MergedHolidayReader& reader) { return reader.take(*encryption); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<HolidayEntity>> HolidayRepositoryImpl::getAllUserHolidays()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    // Takes in manual and hidden rows of all years, without regard to the region.
    auto query = database->select(QStringLiteral("SELECT * FROM holidays ORDER BY start_date ASC"));
    const SqlRows rows = co_await std::move(query);
    co_return userHolidaysOf(*encryption, rows);
}

QList<HolidayEntity> HolidayRepositoryImpl::userHolidaysOf(const DataEncryptionService& encryption, const SqlRows& rows)
{
    QList<HolidayEntity> holidays;
    holidays.reserve(rows.size());
    for (const SqlRow& row : rows) {
        // Strict: an unknown source fails the whole read.
        const HolidaySource source = fromWire<HolidaySource>(row.text(QStringLiteral("source")));
        // Looks the columns up by name, since SELECT * gives them in the order of the table and
        // not in that of the merged select.
        holidays.append(
            sealedOwnHoliday([&row](int column) -> const SqlValue& { return row.value(mergedColumns[column]); },
                             row.text(QStringLiteral("school_year")), source));
        openName(encryption, holidays.last());
    }
    return holidays;
}

QCoro::Task<void> HolidayRepositoryImpl::suppress(HolidayEntity holiday)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<DataEncryptionService> encryption = m_encryption;
    const QString start = holiday.span.start().toIso();
    const QString end = holiday.span.end().toIso();
    // Every device derives the same id for the same hidden span.
    const QString id = encryption->deterministicId(RecordIdInput::holidaySuppressed(start, end));
    // Captures by reference, which holds because this method waits for the transaction below and
    // its locals live until then. The same goes for the other write lambdas in this class.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto reading = scope.select(QStringLiteral("SELECT 1 FROM holidays WHERE source = 'suppressed' AND "
                                                   "start_date = ? AND end_date = ?"),
                                    start, end);
        const SqlRows existing = co_await std::move(reading);
        // Hiding the same span twice leaves one row. The check and the insert share a transaction,
        // so no other write can come between them.
        if (!existing.isEmpty()) {
            co_return;
        }
        // The name is sealed under the derived id, not under holiday.id, which for a cache entry
        // is just the prefixed span.
        const db::Holiday row{id,
                              encryption->encryptField(holiday.name, nameContext(id)),
                              holiday.span.start(),
                              holiday.span.end(),
                              holiday.schoolYear,
                              toWire(HolidaySource::suppressed),
                              Instant::now()};
        auto inserting = insertRow<db::HolidaysTable>(scope, row);
        co_await std::move(inserting);
    };
    auto transaction = database->transaction(write);
    co_await std::move(transaction);
}

QCoro::Task<void> HolidayRepositoryImpl::unsuppress(HolidayEntity holiday)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Deletes by span because the entity in hand may come from the merged list, where a hidden
    // holiday bears its cache id and not the id of the stored row.
    auto removing =
        database->remove(QStringLiteral("DELETE FROM holidays WHERE source = 'suppressed' AND start_date = ? AND "
                                        "end_date = ?"),
                         holiday.span.start().toIso(), holiday.span.end().toIso());
    co_await std::move(removing);
}

QCoro::Task<void> HolidayRepositoryImpl::addHoliday(QString name, DaySpan span, QString label)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // The id is made before the row because the name is encrypted with it. Being random, it lets
    // two own holidays share the same span.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const db::Holiday row{id,
                          m_encryption->encryptField(name, nameContext(id)),
                          span.start(),
                          span.end(),
                          label,
                          toWire(HolidaySource::manual),
                          Instant::now()};
    auto inserting = insertRow<db::HolidaysTable>(*database, row);
    co_await std::move(inserting);
}

QCoro::Task<void> HolidayRepositoryImpl::deleteHoliday(HolidayEntity holiday)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Goes by the id of a stored row; an id that is not in the table removes nothing.
    auto removing = database->remove(QStringLiteral("DELETE FROM holidays WHERE id = ?"), holiday.id);
    co_await std::move(removing);
}

QCoro::Task<int> HolidayRepositoryImpl::countForYears(QSet<QString> labels)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto count = countVia(*database, std::move(labels));
    co_return co_await std::move(count);
}

QCoro::Task<int> HolidayRepositoryImpl::countForYears(WriteScope& scope, QSet<QString> labels)
{
    // Counts through the caller's open write, so it sees changes made earlier in the same
    // transaction.
    auto count = countVia(DbWriteScope::of(scope), std::move(labels));
    co_return co_await std::move(count);
}

// Shared by both overloads. The executor is taken by reference and used in a coroutine, so the
// caller must keep it alive until the count is in; both overloads do so by awaiting.
QCoro::Task<int> HolidayRepositoryImpl::countVia(const SqlExecutor& database, QSet<QString> labels)
{
    // No years means nothing to count, and the database is not asked.
    if (labels.isEmpty()) {
        co_return 0;
    }
    QList<SqlValue> args;
    QStringList marks;
    for (const QString& label : labels) {
        // Adds one mark per label, so two years give IN (?,?) with two arguments in the same
        // order. The labels themselves never enter the SQL text.
        args.append(label);
        marks.append(QStringLiteral("?"));
    }
    auto query = database.select(
        QStringLiteral("SELECT COUNT(*) AS n FROM holidays WHERE school_year IN (") + marks.join(u',') + u')', args);
    const SqlRows rows = co_await std::move(query);
    // COUNT gives one row even when nothing matches, so first is valid here. The number covers
    // manual and hidden rows, not the cache.
    co_return int(rows.first().integer(QStringLiteral("n")));
}

QCoro::Task<QSet<QString>> HolidayRepositoryImpl::getYearsWithHolidays()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Looks at the holidays table alone: a year with nothing but downloaded holidays is not in the
    // set, while one with just a hidden span is.
    auto query = database->select(yearsSql);
    const SqlRows rows = co_await std::move(query);
    co_return yearsOf(rows);
}

Stream<QSet<QString>> HolidayRepositoryImpl::watchYearsWithHolidays()
{
    return detail::convertRows<QSet<QString>>(watchRowsGuarded(*m_database, yearsSql), yearsOf);
}

QCoro::Task<void> HolidayRepositoryImpl::deleteHolidaysForYear(QString label)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Wrapped in a transaction so that the two deletes of deleteYearVia take effect together or
    // not at all.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> { co_await deleteYearVia(scope, label); };
    auto transaction = database->transaction(write);
    co_await std::move(transaction);
}

QCoro::Task<void> HolidayRepositoryImpl::deleteHolidaysForYear(WriteScope& scope, QString label)
{
    auto removal = deleteYearVia(DbWriteScope::of(scope), std::move(label));
    co_await std::move(removal);
}

QCoro::Task<void> HolidayRepositoryImpl::deleteYearVia(DbScope& scope, QString label)
{
    // Removes manual and hidden rows alike, then the year's cache rows for every country and
    // region, not just the selected one. Both deletes need the same scope to stay one unit.
    co_await scope.remove(QStringLiteral("DELETE FROM holidays WHERE school_year = ?"), label);
    co_await scope.remove(QStringLiteral("DELETE FROM holiday_cache_entries WHERE school_year = ?"), label);
}

QCoro::Task<bool> HolidayRepositoryImpl::hasCache(QString country, QString region, QString label)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto query = database->select(QStringLiteral("SELECT COUNT(*) AS n FROM holiday_cache_entries WHERE country = ? "
                                                 "AND region = ? AND school_year = ?"),
                                  country, region, label);
    const SqlRows rows = co_await std::move(query);
    co_return rows.first().integer(QStringLiteral("n")) > 0;
}

QCoro::Task<void> HolidayRepositoryImpl::replaceCache(QString country, QString region, QString label,
                                                      QList<HolidayFetchResult> holidays)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    QList<QList<SqlValue>> rows;
    QSet<QString> keys;
    // Duplicates are dropped before the transaction opens, so the order of the list decides: of
    // two entries with the same key, the name and type of the earlier one are stored.
    for (const HolidayFetchResult& holiday : holidays) {
        if (keys.contains(holiday.key())) {
            continue;  // the first of one span wins
        }
        keys.insert(holiday.key());
        rows.append(
            {country, region, label, holiday.start.toIso(), holiday.end.toIso(), holiday.name, toWire(holiday.type)});
    }
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        // The old rows go first so the new ones do not pile up on them. Since both steps share the
        // transaction, a failed insert brings the old cache back.
        co_await scope.remove(QStringLiteral("DELETE FROM holiday_cache_entries WHERE country = ? AND region = ? "
                                             "AND school_year = ?"),
                              country, region, label);
        // An empty list still clears the year, after which hasCache answers false for it.
        if (!rows.isEmpty()) {
            co_await scope.batchRows(
                SqlStatement(StatementKind::insert,
                             QStringLiteral("INSERT INTO holiday_cache_entries (country, region, school_year, "
                                            "start_date, end_date, name, holiday_type) VALUES (?, ?, ?, ?, ?, ?, ?)")),
                rows);
        }
    };
    auto transaction = database->transaction(write);
    co_await std::move(transaction);
}

QCoro::Task<void> HolidayRepositoryImpl::removeOrphanedSuppressed(DaySpan window, QSet<QString> keys)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        // Only spans lying wholly inside the window are looked at. With a window from 2024-08-01
        // to 2025-07-31, a hidden span from 2025-07-28 to 2025-09-08 is left alone, as its end
        // lies outside. Comparing as text works because ISO dates sort by time.
        auto reading = scope.select(QStringLiteral("SELECT id, start_date, end_date FROM holidays WHERE source = "
                                                   "'suppressed' AND start_date >= ? AND end_date <= ?"),
                                    window.start().toIso(), window.end().toIso());
        const SqlRows rows = co_await std::move(reading);
        for (const SqlRow& row : rows) {
            // A stored span that is no span fails here and rolls the transaction back.
            const DaySpan span(dayOf(row, QStringLiteral("start_date")), dayOf(row, QStringLiteral("end_date")));
            // The keys must be in the form holidayKey gives, or spans that are still valid would
            // be deleted. An empty set removes each hidden span in the window.
            if (!keys.contains(holidayKey(span.start(), span.end()))) {
                co_await scope.remove(QStringLiteral("DELETE FROM holidays WHERE id = ?"),
                                      row.text(QStringLiteral("id")));
            }
        }
    };
    auto transaction = database->transaction(write);
    co_await std::move(transaction);
}

}  // namespace sorvantik
