#pragma once

#include "packages/schema/table_definition.h"

#include <QHashFunctions>
#include <QString>

namespace sorvantik {

class AppDatabase;

// A table object bound to one database object, possibly under an alias ("excluded" in upserts, the
// aliases of a view's query). Equal when of the same table, aliased name and database object.
template<typename Table>
class TableRef
{
public:
    explicit TableRef(const AppDatabase& database, QString alias = {})
        : m_database(&database)
        , m_alias(std::move(alias))
    {
    }

    QString entityName() const { return Table::entityName(); }
    QString aliasedName() const { return m_alias.isEmpty() ? Table::entityName() : m_alias; }
    TableRef createAlias(const QString& alias) const { return TableRef(*m_database, alias); }
    QList<ColumnInfo> columns() const { return Table::columns(); }
    const QHash<QString, ColumnInfo>& columnsByName() const { return Table::columnsByName(); }
    QStringList primaryKey() const { return Table::primaryKey(); }
    const AppDatabase& database() const { return *m_database; }

    friend bool operator==(const TableRef& a, const TableRef& b)
    {
        return a.m_database == b.m_database && a.aliasedName() == b.aliasedName();
    }
    friend size_t qHash(const TableRef& table, size_t seed = 0)
    {
        return qHashMulti(seed, table.aliasedName(), table.entityName(), table.m_database);
    }

private:
    const AppDatabase* m_database;
    QString m_alias;
};

}  // namespace sorvantik
