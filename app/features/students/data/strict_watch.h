#pragma once

#include "app/core/database/app_database.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/features/grades/data/decoded_watch.h"

#include <QCoroTask>
#include <QList>

#include <algorithm>
#include <memory>

namespace sorvantik {

// Every row through the mapper, in query order; one row that does not decode fails the whole
// list. With newestFirst the list is sorted by day, newest first.
template<typename Table, typename Entity, typename Mapper>
QCoro::Task<QList<Entity>> decodeAllRows(std::shared_ptr<Mapper> mapper, SqlRows rows, bool newestFirst)
{
    QList<Entity> entities;
    entities.reserve(rows.size());
    for (const typename Table::Row& row : Table::mapAll(rows)) {
        entities.append(mapper->fromRow(row));
    }
    if (newestFirst) {
        std::stable_sort(entities.begin(), entities.end(),
                         [](const Entity& a, const Entity& b) { return b.date < a.date; });
    }
    co_return entities;
}

// A watched strict read: a row that does not decode arrives as an error event and the watch
// goes on (the next change may read again); a query that fails to open ends it. With
// suppressEqual a list equal to the one delivered last is not delivered again.
template<typename Table, typename Entity, typename Mapper>
Stream<QList<Entity>> watchAllRows(AppDatabase& database, QString sql, QList<SqlValue> args,
                                   std::shared_ptr<Mapper> mapper, bool newestFirst, bool suppressEqual)
{
    return decodedWatch<QList<Entity>>(
        watchRowsGuarded(database, std::move(sql), std::move(args)),
        [mapper, newestFirst](SqlRows rows) {
            return decodeAllRows<Table, Entity, Mapper>(mapper, std::move(rows), newestFirst);
        },
        suppressEqual);
}

}  // namespace sorvantik
