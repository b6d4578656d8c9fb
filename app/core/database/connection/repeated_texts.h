#pragma once

#include "app/core/database/connection/row_reader.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace sorvantik {

// The texts of the result columns whose values repeat down a select (a pupil's id on each of her
// rows, a day, a scale), made once per distinct value and shared by every row that holds it: fewer
// conversions and allocations where the rows are built, and fewer frees where they end. Other columns
// read as columnValue does. For one run of one reader.
class RepeatedTexts
{
public:
    // The result columns (indices) whose texts are shared; a negative index is ignored.
    void follow(std::initializer_list<int> columns);
    // The column's value as columnValue gives it; a followed column's text is a shared copy.
    SqlValue value(sqlite3_stmt* statement, int index);

    // Past this many distinct texts a run's columns evidently do not repeat: the rest are read apart.
    static constexpr std::size_t kMaxDistinct = 4096;

    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

private:
    std::vector<bool> m_followed;
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_texts;
};

}  // namespace sorvantik
