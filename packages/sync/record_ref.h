#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>

namespace sorvantik {

// One row of a synchronised table: its primary key and its table.
struct RecordRef
{
    QString id;
    QString table;

    friend auto operator<=>(const RecordRef& a, const RecordRef& b)
    {
        if (const int byTable = QString::compare(a.table, b.table); byTable != 0) {
            return byTable <=> 0;
        }
        return QString::compare(a.id, b.id) <=> 0;
    }
    friend bool operator==(const RecordRef&, const RecordRef&) = default;
    friend size_t qHash(const RecordRef& record, size_t seed = 0) { return qHashMulti(seed, record.table, record.id); }
};

}  // namespace sorvantik
