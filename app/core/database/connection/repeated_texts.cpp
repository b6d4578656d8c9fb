/*
 * Converts the texts of chosen columns once per distinct value and hands out shared copies. A
 * column takes part only once follow() has marked it; value() passes other columns, and values
 * that are not text, to columnValue().
 */
#include "app/core/database/connection/repeated_texts.h"

#include <sqlite3.h>

namespace sorvantik {

void RepeatedTexts::follow(std::initializer_list<int> columns)
{
    for (const int column : columns) {
        if (column < 0) {
            continue;
        }
        if (std::size_t(column) >= m_followed.size()) {
            m_followed.resize(std::size_t(column) + 1, false);
        }
        m_followed[std::size_t(column)] = true;
    }
}

SqlValue RepeatedTexts::value(sqlite3_stmt* statement, int index)
{
    if (index < 0 || std::size_t(index) >= m_followed.size() || !m_followed[std::size_t(index)]
        || sqlite3_column_type(statement, index) != SQLITE_TEXT) {
        return columnValue(statement, index);
    }
    // The view points into SQLite's buffer, so a hit allocates no key.
    const std::string_view bytes(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                                 std::size_t(sqlite3_column_bytes(statement, index)));
    if (const auto found = m_texts.find(bytes); found != m_texts.end()) {
        return found->second;
    }
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // A full map still serves the texts it holds.
    if (m_texts.size() < kMaxDistinct) {
        m_texts.emplace(std::string(bytes), text);
    }
    return text;
}

}  // namespace sorvantik
