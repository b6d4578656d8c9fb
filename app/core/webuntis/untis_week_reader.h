#pragma once

#include "app/core/database/connection/row_reader.h"
#include "app/core/database/tables/mapped_untis_lessons_view.h"
#include "app/core/utils/row_decrypt_cache.h"
#include "app/core/webuntis/untis_lesson_mapper.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <mutex>
#include <optional>

namespace sorvantik {

// Decoded lessons of the week select by lesson and linked class, each beside the stored columns it
// was decoded from (their types and bytes, as SQLite gives them): shared by a repository's week
// streams, looked up on the worker while a run steps through the rows and filled on the main thread,
// where the rows are decrypted.
class UntisWeekCache
{
public:
    explicit UntisWeekCache(qsizetype capacity = RowDecryptCache<QByteArray, UntisLessonEntity>::defaultCapacity)
        : m_entries(capacity)
    {
    }

    std::optional<UntisLessonEntity> peek(const QByteArray& key, const QByteArray& stored)
    {
        std::lock_guard lock(m_mutex);
        return m_entries.peek(key, stored);
    }
    void put(const QByteArray& key, QByteArray stored, UntisLessonEntity lesson)
    {
        std::lock_guard lock(m_mutex);
        m_entries.put(key, std::move(stored), std::move(lesson));
    }

private:
    mutable std::mutex m_mutex;
    RowDecryptCache<QByteArray, UntisLessonEntity, QByteArray> m_entries;
};

// The rows of the week select (the columns of mapped_untis_lessons_view) as the worker steps through
// them. A row stored exactly as when it was decoded last comes from the cache there, none of its texts
// built; any other is built by the view's strict mapping (a value of another type or a missing column
// fails the run) and left to take(), which decrypts it on the main thread.
class UntisWeekReader final : public RowReader
{
public:
    explicit UntisWeekReader(std::shared_ptr<UntisWeekCache> cache)
        : m_cache(std::move(cache))
    {
    }

    void begin(const std::shared_ptr<const SqlColumns>& columns, qsizetype expectedRows) override;
    void row(sqlite3_stmt* statement) override;

    // Main thread, once the run is back: the lessons in query order, the rows not found in the cache
    // decoded by `mapper` and cached. A row that does not decode throws (DecryptFailure); the rows
    // decoded before it stay cached.
    QList<UntisLessonEntity> take(const UntisLessonMapper& mapper);

private:
    struct Missed
    {
        qsizetype at;
        QByteArray key;
        QByteArray stored;
        db::MappedUntisLessonsViewData row;
    };

    std::shared_ptr<UntisWeekCache> m_cache;
    db::MappedUntisLessonsViewView::Indices m_indices;
    // The lesson id and the linked class: what a cache entry stands for.
    int m_idColumn = -1;
    int m_classColumn = -1;
    // Filled anew for each row; their buffers are reused.
    QByteArray m_key;
    QByteArray m_stored;
    QList<UntisLessonEntity> m_lessons;
    QList<Missed> m_missed;
};

}  // namespace sorvantik
