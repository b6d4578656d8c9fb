#include "app/core/webuntis/untis_week_reader.h"

#include <sqlite3.h>

#include <cstring>

namespace sorvantik {

namespace {

template<typename T>
void appendBytesOf(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, qsizetype(sizeof(T)));
}

// The column's storage type and value, unambiguous when appended one after another: equal bytes are
// an equal column, which the mapping turns into equal fields.
void appendColumn(QByteArray& out, sqlite3_stmt* statement, int index)
{
    const int type = sqlite3_column_type(statement, index);
    out.append(char(type));
    switch (type) {
    case SQLITE_INTEGER:
        appendBytesOf(out, sqlite3_column_int64(statement, index));
        break;
    case SQLITE_FLOAT:
        appendBytesOf(out, sqlite3_column_double(statement, index));
        break;
    // A text's bytes as stored, like a blob's.
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, index));
        const int size = sqlite3_column_bytes(statement, index);
        appendBytesOf(out, size);
        out.append(data, size);
        break;
    }
    default:
        break;
    }
}

}  // namespace

void UntisWeekReader::begin(const std::shared_ptr<const SqlColumns>& columns, qsizetype expectedRows)
{
    using View = db::MappedUntisLessonsViewView;
    m_indices = View::indicesOf(columns);
    static const qsizetype id = View::columnNames().indexOf(QStringLiteral("id"));
    static const qsizetype classId = View::columnNames().indexOf(QStringLiteral("class_id"));
    m_idColumn = m_indices[std::size_t(id)];
    m_classColumn = m_indices[std::size_t(classId)];
    m_lessons.reserve(expectedRows);
}

void UntisWeekReader::row(sqlite3_stmt* statement)
{
    m_key.resize(0);
    appendColumn(m_key, statement, m_idColumn);
    appendColumn(m_key, statement, m_classColumn);
    m_stored.resize(0);
    for (const int index : m_indices) {
        appendColumn(m_stored, statement, index);
    }
    if (std::optional<UntisLessonEntity> cached = m_cache->peek(m_key, m_stored)) {
        m_lessons.append(std::move(*cached));
        return;
    }
    db::MappedUntisLessonsViewData row = db::MappedUntisLessonsViewView::mapAt(
        [statement](int index) { return columnValue(statement, index); }, m_indices);
    m_missed.append(Missed{m_lessons.size(), m_key, m_stored, std::move(row)});
    m_lessons.append(UntisLessonEntity());
}

QList<UntisLessonEntity> UntisWeekReader::take(const UntisLessonMapper& mapper)
{
    for (Missed& missed : m_missed) {
        UntisLessonEntity lesson = mapper.decode(missed.row);
        m_cache->put(missed.key, std::move(missed.stored), lesson);
        m_lessons[missed.at] = std::move(lesson);
    }
    // The built rows stay with the reader, which is let go of on the worker; the cache is let go of
    // here: its lessons were made on this thread, and the last hold on it frees them.
    m_cache.reset();
    return std::move(m_lessons);
}

}  // namespace sorvantik
