#pragma once

#include "packages/sync/sync_table.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace sorvantik {

// The 17 synchronised tables in contract order (also the tie-break of the table order).
// Constant for the life of the process.
const QList<SyncTable>& syncContract();

// Table name to contract entry, kept in the order it was given.
class SyncTableByName
{
public:
    explicit SyncTableByName(QList<SyncTable> tables)
        : m_tables(std::move(tables))
    {
    }

    // The entry of that name, or nullptr for any other name.
    const SyncTable* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    qsizetype size() const { return m_tables.size(); }
    auto begin() const { return m_tables.cbegin(); }
    auto end() const { return m_tables.cend(); }

private:
    QList<SyncTable> m_tables;
};

// Built from the contract on first use and never changed.
const SyncTableByName& kSyncTableByName();

// The names of the 17 synchronised tables in contract order; the capture and read-only triggers are
// created in this order, and a change to any of them wakes synchronisation.
const QStringList& syncRelevantTables();

}  // namespace sorvantik
