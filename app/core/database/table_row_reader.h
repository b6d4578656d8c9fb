#pragma once

#include "app/core/database/connection/row_reader.h"

#include <QList>

namespace sorvantik {

// Builds the rows of a declared table (or view) straight from the columns the worker steps through,
// by the table's own mapping; a value of another type or a missing column throws, as Table::map does.
template<typename Table>
class TableRowReader final : public RowReader
{
public:
    using Row = typename Table::Row;

    void begin(const std::shared_ptr<const SqlColumns>& columns, qsizetype expectedRows) override
    {
        m_indices = Table::indicesOf(columns);
        m_rows.reserve(expectedRows);
    }
    void row(sqlite3_stmt* statement) override
    {
        m_rows.append(Table::mapAt([statement](int index) { return columnValue(statement, index); }, m_indices));
    }
    QList<Row>& rows() { return m_rows; }

private:
    typename Table::Indices m_indices;
    QList<Row> m_rows;
};

}  // namespace sorvantik
