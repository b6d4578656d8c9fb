/*
 * Reads and writes the grid of lesson times and converts between table rows and entities. Both the
 * watched and the single read go through unitsOf(). A save takes its list as the complete wanted
 * grid: it works out the row ids, then, in one transaction, compares them with the stored rows,
 * deletes periods that are no longer wanted and writes those that are new or have other times.
 */
#include "app/core/timetable/timegrid_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/id_in_list.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"
#include "packages/crypto/record_id_input.h"
#include "packages/schema/instant_converter.h"

#include <QHash>

#include <map>

namespace sorvantik {

TimegridRepositoryImpl::TimegridRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(std::move(encryption))
{
}

// Splits a number of the form hour * 100 + minute: 945 gives 9 and 45, so 585 minutes. A number
// that is no time of day becomes midnight instead of an error, so one bad row does not stop the
// grid from being read.
ClockTime TimegridRepositoryImpl::timeOf(qint64 hhmm)
{
    const qint64 hours = hhmm / 100;
    const qint64 minutes = hhmm % 100;
    // The first test is needed for negative numbers: -5 gives hour 0 and minute -5, which would
    // pass the other two.
    if (hhmm < 1 || hours > 23 || minutes >= 60) {
        return ClockTime::fromMinutes(0);
    }
    return ClockTime::fromMinutes(int(hours * 60 + minutes));
}

TimegridUnitList TimegridRepositoryImpl::unitsOf(const QList<db::TimegridUnit>& rows)
{
    std::vector<TimegridUnitEntity> units;
    units.reserve(std::size_t(rows.size()));
    for (const db::TimegridUnit& row : rows) {
        units.push_back(TimegridUnitEntity{int(row.period), timeOf(row.startTime), timeOf(row.endTime), row.updatedAt});
    }
    return makeTimegridUnitList(std::move(units));
}

Stream<TimegridUnitList> TimegridRepositoryImpl::watchTimegrid()
{
    return watchTableGuarded<db::TimegridUnitsTable>(*m_database, QStringLiteral("SELECT * FROM timegrid_units"))
        .map([](const QList<db::TimegridUnit>& rows) { return unitsOf(rows); });
}

QCoro::Task<TimegridUnitList> TimegridRepositoryImpl::getTimegrid()
{
    // Held by the coroutine itself, so the database outlives the wait even if the repository is
    // destroyed meanwhile.
    const std::shared_ptr<AppDatabase> database = m_database;
    auto reading = selectRows<db::TimegridUnitsTable>(*database);
    const QList<db::TimegridUnit> rows = co_await reading;
    co_return unitsOf(rows);
}

QCoro::Task<void> TimegridRepositoryImpl::saveTimegrid(TimegridUnitList units)
{
    // Kept for the same reason as in getTimegrid(). The members are used only before the first
    // co_await; after it the code works on locals.
    const std::shared_ptr<AppDatabase> database = m_database;
    // Ids first: they need the key, which must not be asked for inside the write.
    std::map<QString, db::TimegridUnit> target;
    // The map sorts by id, so this list keeps the order in which the periods were first given.
    QStringList order;
    for (const TimegridUnitEntity& unit : *units) {
        const QString id = m_encryption->deterministicId(RecordIdInput::timegridSlot(unit.period));
        if (!target.contains(id)) {
            order.append(id);
        }
        // A later unit of the same period replaces an earlier one.
        target[id] = db::TimegridUnit{id, unit.period, hhmmOf(unit.start), hhmmOf(unit.end), unit.updatedAt};
    }
    // Captures target and order by reference. That works because the lambda and both locals live
    // in this coroutine until the transaction has been awaited at the end.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        // Read inside the transaction, so that the comparison and the writes rest on the same
        // rows.
        auto reading = selectRows<db::TimegridUnitsTable>(scope);
        const QList<db::TimegridUnit> stored = co_await reading;
        QHash<QString, db::TimegridUnit> storedById;
        QStringList stale;
        for (const db::TimegridUnit& row : stored) {
            storedById.insert(row.id, row);
            if (!target.contains(row.id)) {
                stale.append(row.id);
            }
        }
        // With nothing to delete, no statement is sent and no empty id list has to be built.
        if (!stale.isEmpty()) {
            QList<SqlValue> args;
            const QString where = idInList(QStringLiteral("id"), stale, args);
            auto removing = scope.remove(QStringLiteral("DELETE FROM timegrid_units WHERE ") + where, args);
            co_await removing;
        }
        std::optional<SqlStatement> upsert;
        QList<QList<SqlValue>> rows;
        for (const QString& id : std::as_const(order)) {
            const db::TimegridUnit& row = target.at(id);
            const auto found = storedById.constFind(id);
            // The time stamp is left out of the comparison. Otherwise saving an unchanged grid
            // with a new stamp would rewrite its rows and log each of them for the sync.
            if (found != storedById.cend() && found->period == row.period && found->startTime == row.startTime
                && found->endTime == row.endTime) {
                continue;
            }
            SqlStatement statement = upsertStatement<db::TimegridUnitsTable>(row);
            // The rows share one statement text, so only the first changed row supplies it and the
            // others add just their values. The values are copied before the statement is moved
            // from.
            rows.append(statement.args);
            if (!upsert) {
                upsert = std::move(statement);
            }
        }
        // No period is new or changed. Deletions made above still take effect, as the transaction
        // ends normally.
        if (!upsert) {
            co_return;
        }
        auto upserting = scope.batchRows(std::move(*upsert), std::move(rows));
        co_await upserting;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

}  // namespace sorvantik
