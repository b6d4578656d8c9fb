/*
 * Stores imported lessons and reads them back as one-off queries, counts and live streams. Writes
 * turn entities into rows through the mapper and run in a transaction; reads bind the day span,
 * fetch rows and decode them. The two lesson streams share one decode cache, while the stream of
 * dates needs no decryption at all. Coroutines copy the shared pointers they need into locals
 * before they suspend, so database and mapper stay alive even if the repository goes away
 * meanwhile.
 */
#include "app/core/webuntis/untis_lesson_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/write/db_write_scope.h"
#include "app/core/database/in_chunks.h"
#include "app/core/database/watch/reader_watch.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/upsert.h"
#include "app/core/database/watch/watch_guard.h"

#include <algorithm>

namespace sorvantik {

namespace {

// Both ends are bound as ISO text, which sorts like the dates themselves, and BETWEEN includes
// both. The list fills two neighbouring placeholders, start first.
QList<SqlValue> spanArgs(const DaySpan& span)
{
    return {span.start().toIso(), span.end().toIso()};
}

}  // namespace

UntisLessonRepositoryImpl::UntisLessonRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                     std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_mapper(std::make_shared<UntisLessonMapper>(std::move(encryption)))
{
}

// Deletes and upserts share one transaction, so a failure leaves the old lessons in place. The
// deletes run first: an id that is in both lists ends up stored, not removed.
QCoro::Task<void> UntisLessonRepositoryImpl::syncLessonsTransact(QList<UntisLessonEntity> upserts,
                                                                 QStringList deleteIds)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // Encrypted before the write queue is entered: the transaction holds no one up with crypto.
    QList<QList<SqlValue>> rows;
    // Built from the first lesson and reused for the rest with other values, so each row must
    // yield the same columns in the same order. It stays empty when there is nothing to upsert.
    std::optional<SqlStatement> upsert;
    rows.reserve(upserts.size());
    for (const UntisLessonEntity& lesson : std::as_const(upserts)) {
        const db::UntisLesson row = m_mapper->toRow(lesson);
        if (!upsert) {
            upsert = upsertStatement<db::UntisLessonsTable>(row);
        }
        QList<SqlValue> values;
        for (const auto& [column, value] : db::UntisLessonsTable::toColumns(row, false)) {
            values.append(value);
        }
        rows.append(std::move(values));
    }
    // The deletes in chunks of bound ids, all in one trip to the worker.
    QList<SqlStatement> deletes;
    // Each chunk gets its own statement with one placeholder per id, which bounds the number of
    // values bound at once however many lessons go.
    for (const auto chunk : inChunks(deleteIds)) {
        QStringList marks;
        QList<SqlValue> args;
        for (const QString& id : chunk) {
            marks.append(QStringLiteral("?"));
            args.append(id);
        }
        deletes.append(SqlStatement(StatementKind::remove,
                                    QStringLiteral("DELETE FROM untis_lessons WHERE id IN (")
                                        + marks.join(QStringLiteral(", ")) + u')',
                                    std::move(args)));
    }
    // Captures by reference, which holds because the statements, the rows and this callable live
    // in the coroutine's frame until the transaction has been awaited.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        if (!deletes.isEmpty()) {
            auto removing = scope.batch(deletes);
            co_await std::move(removing);
        }
        if (upsert) {
            auto writing = scope.batchRows(*upsert, rows);
            co_await std::move(writing);
        }
    };
    auto transaction = database->transaction(write);
    co_await std::move(transaction);
}

// A lesson linked to several classes appears once per class, since the view has a row for each
// link; the id alone does not identify an element of the result.
QCoro::Task<QList<UntisLessonEntity>> UntisLessonRepositoryImpl::getLessonsInRange(DaySpan span)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<UntisLessonMapper> mapper = m_mapper;
    auto query = database->select(
        QStringLiteral("SELECT * FROM mapped_untis_lessons_view WHERE date BETWEEN ? AND ? ORDER BY date, id"),
        spanArgs(span));
    const SqlRows rows = co_await std::move(query);
    QList<UntisLessonEntity> lessons;
    lessons.reserve(rows.size());
    for (const db::MappedUntisLessonsViewData& row : db::MappedUntisLessonsViewView::mapAll(rows)) {
        lessons.append(mapper->decode(row));
    }
    co_return lessons;
}

Stream<QList<UntisLessonEntity>> UntisLessonRepositoryImpl::watchLessonsInRange(DaySpan span, SchoolYearScope scope)
{
    // The scope's until is exclusive while a DaySpan includes its last day, hence previous(): with
    // until on 1 August the last day watched is 31 July.
    const std::optional<DaySpan> cut = span.intersection(DaySpan(scope.from, scope.until.previous()));
    if (!cut) {
        // Outside the school year nothing can match, so the listener gets one empty list and the
        // end of the stream without a query being watched.
        return Stream<QList<UntisLessonEntity>>::create([](StreamSink<QList<UntisLessonEntity>> sink) {
            sink.add({});
            sink.close();
            return std::function<void()>();
        });
    }
    QList<SqlValue> args = spanArgs(*cut);
    // The label comes last because the school year is the third placeholder, after the two days.
    args.append(scope.label);
    const std::shared_ptr<UntisLessonMapper> mapper = m_mapper;
    const std::shared_ptr<UntisWeekCache> cache = m_cache;
    // The left join keeps lessons without a class, which belong to no particular year; a linked
    // lesson passes only if its class is of the scope's year. The callbacks hold mapper and cache
    // by value and never touch the repository, so the stream may outlive it.
    return watchThroughReader<QList<UntisLessonEntity>, UntisWeekReader>(
        *m_database,
        QStringLiteral("SELECT v.* FROM mapped_untis_lessons_view v "
                       "LEFT OUTER JOIN school_classes c ON c.id = v.class_id "
                       "WHERE v.date BETWEEN ? AND ? AND (v.class_id IS NULL OR c.school_year = ?) "
                       "ORDER BY v.date, v.id"),
        std::move(args), [cache] { return std::make_shared<UntisWeekReader>(cache); },
        [mapper](UntisWeekReader& reader) -> std::optional<QList<UntisLessonEntity>> { return reader.take(*mapper); });
}

Stream<QList<UntisLessonEntity>> UntisLessonRepositoryImpl::watchLessonsOfClass(QString classId, DaySpan span)
{
    // The class id goes in first here, since its placeholder precedes the two for the days.
    QList<SqlValue> args{classId};
    args.append(spanArgs(span));
    const std::shared_ptr<UntisLessonMapper> mapper = m_mapper;
    const std::shared_ptr<UntisWeekCache> cache = m_cache;
    return watchThroughReader<QList<UntisLessonEntity>, UntisWeekReader>(
        *m_database,
        QStringLiteral("SELECT v.* FROM mapped_untis_lessons_view v WHERE v.class_id = ? AND v.date BETWEEN ? AND ? "
                       "ORDER BY v.date, v.id"),
        std::move(args), [cache] { return std::make_shared<UntisWeekReader>(cache); },
        [mapper](UntisWeekReader& reader) -> std::optional<QList<UntisLessonEntity>> { return reader.take(*mapper); });
}

// A day counts only if at least one lesson of the class is not cancelled; a day on which all are
// cancelled is missing from the list.
Stream<QList<CalendarDay>> UntisLessonRepositoryImpl::watchDistinctLessonDatesForClass(QString classId, DaySpan span)
{
    QList<SqlValue> args{classId};
    args.append(spanArgs(span));
    return detail::convertRows<QList<CalendarDay>>(
        watchRowsGuarded(*m_database,
                         QStringLiteral("SELECT DISTINCT date FROM mapped_untis_lessons_view "
                                        "WHERE class_id = ? AND date BETWEEN ? AND ? AND is_cancelled = 0"),
                         std::move(args)),
        [](const SqlRows& rows) {
            QList<CalendarDay> days;
            days.reserve(rows.size());
            for (const SqlRow& row : rows) {
                days.append(CalendarDay::parse(row.text(QStringLiteral("date"))));
            }
            // DISTINCT promises no order and the query asks for none, so the days are sorted here.
            std::sort(days.begin(), days.end());
            return days;
        });
}

// Reads the table rather than the view, so each lesson comes once and without a class link. The
// tests for the encrypted names work on the stored columns because the mapper keeps a missing text
// null.
QCoro::Task<QList<UntisLessonEntity>> UntisLessonRepositoryImpl::getDistinctImportableClasses(DaySpan span)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<UntisLessonMapper> mapper = m_mapper;
    auto query = database->select(
        QStringLiteral("SELECT * FROM untis_lessons WHERE date BETWEEN ? AND ? AND is_substitution = 0 "
                       "AND is_additional = 0 AND is_cancelled = 0 AND untis_class_id IS NOT NULL "
                       "AND untis_subject_id IS NOT NULL AND encrypted_class_name IS NOT NULL "
                       "AND encrypted_subject_name IS NOT NULL ORDER BY date, id"),
        spanArgs(span));
    const SqlRows rows = co_await std::move(query);
    QList<UntisLessonEntity> lessons;
    lessons.reserve(rows.size());
    // Taken by value because fields are cleared before decoding. The resulting entities are
    // incomplete and not fit for writing back.
    for (db::UntisLesson row : db::UntisLessonsTable::mapAll(rows)) {
        // What the class analysis needs: the texts it does not look at stay closed.
        row.encryptedInfoText.reset();
        row.encryptedSubstText.reset();
        row.encryptedRoomName.reset();
        row.externalId.reset();
        lessons.append(mapper->decode(row));
    }
    co_return lessons;
}

// LIMIT 1 lets the database stop at the first match instead of counting the whole span.
QCoro::Task<bool> UntisLessonRepositoryImpl::hasLessonsInRange(DaySpan span)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto query = database->select(QStringLiteral("SELECT 1 FROM untis_lessons WHERE date BETWEEN ? AND ? LIMIT 1"),
                                  spanArgs(span));
    const SqlRows rows = co_await std::move(query);
    co_return !rows.isEmpty();
}

QCoro::Task<int> UntisLessonRepositoryImpl::countLessonsInRange(DaySpan span)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto count = countVia(*database, span);
    co_return co_await std::move(count);
}

// Counts through the caller's write scope, so the number belongs to the same transaction as the
// caller's writes.
QCoro::Task<int> UntisLessonRepositoryImpl::countLessonsInRange(WriteScope& scope, DaySpan span)
{
    auto count = countVia(DbWriteScope::of(scope), span);
    co_return co_await std::move(count);
}

QCoro::Task<int> UntisLessonRepositoryImpl::countVia(const SqlExecutor& executor, DaySpan span)
{
    auto query = executor.select(QStringLiteral("SELECT COUNT(*) AS n FROM untis_lessons WHERE date BETWEEN ? AND ?"),
                                 spanArgs(span));
    const SqlRows rows = co_await std::move(query);
    // COUNT without GROUP BY yields exactly one row, with 0 for an empty span, so first() has a
    // row to read.
    co_return static_cast<int>(rows.first().integer(QStringLiteral("n")));
}

// Joins the caller's transaction: the lessons are gone only if that one commits. The overload
// without a scope opens its own.
QCoro::Task<void> UntisLessonRepositoryImpl::clearLessonsInRange(WriteScope& scope, DaySpan span)
{
    auto removing = DbWriteScope::of(scope).remove(
        QStringLiteral("DELETE FROM untis_lessons WHERE date BETWEEN ? AND ?"), spanArgs(span));
    co_await std::move(removing);
}

QCoro::Task<void> UntisLessonRepositoryImpl::clearLessonsInRange(DaySpan span)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    auto clear = [&](DbScope& scope) -> QCoro::Task<void> {
        auto removing =
            scope.remove(QStringLiteral("DELETE FROM untis_lessons WHERE date BETWEEN ? AND ?"), spanArgs(span));
        co_await std::move(removing);
    };
    auto transaction = database->transaction(clear);
    co_await std::move(transaction);
}

}  // namespace sorvantik
