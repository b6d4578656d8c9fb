/*
 * Turns a select into a stream that builds and starts its QueryWatch only when the creation
 * callback runs; a database gone by then yields a StateError and a close instead.
 */
#include "app/core/database/watch_guard.h"

#include "app/core/database/query_watch.h"

#include <QPointer>

namespace sorvantik {

Stream<SqlRows> watchRowsGuarded(AppDatabase& database, QString sql, QList<SqlValue> args)
{
    QPointer<AppDatabase> guarded(&database);
    const SqlStatement select(StatementKind::select, std::move(sql), std::move(args));
    return Stream<SqlRows>::create([guarded, select](StreamSink<SqlRows> sink) -> std::function<void()> {
        if (!guarded) {
            sink.addError(std::make_exception_ptr(StateError(QStringLiteral("Die Datenbank ist geschlossen."))));
            sink.close();
            return {};
        }
        auto watch = std::make_shared<QueryWatch>(*guarded, select, sink);
        watch->start();
        // The callback shares ownership of the watch, which thus lives at least as long as the
        // stream keeps it.
        return [watch] { watch->stop(); };
    });
}

namespace detail {

void throwRowCount(qsizetype count)
{
    throw StateError(QStringLiteral("Die Abfrage lieferte %1 Zeilen statt genau einer.").arg(count));
}

}  // namespace detail

}  // namespace sorvantik
