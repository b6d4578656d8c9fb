/*
 * Counts events that still have to reach the server, one row per pair of event and table. The row
 * struct mirrors the columns, and the constraints tie the stored event text to DeviceCounterEvent
 * and keep the amount positive.
 */
#pragma once

#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"
#include "packages/sync/pull/device_counter_event.h"

#include <QString>
#include <QStringList>

namespace sorvantik::db {

// Debt events per table that the server has not received yet; a row exists only while its amount is above 0.
struct SyncDebtCount
{
    QString event;
    QString entityTable;
    qint64 amount;

    friend bool operator==(const SyncDebtCount&, const SyncDebtCount&) = default;
};

struct SyncDebtCountsTable : TableDefinition<SyncDebtCountsTable, SyncDebtCount>
{
    static constexpr std::string_view sqlName = "sync_debt_counts";
    static constexpr std::string_view rowName = "SyncDebtCount";
    static constexpr std::string_view companionName = "SyncDebtCountsCompanion";
    static constexpr int schemaPosition = 22;
    static constexpr auto columnList = std::tuple(column<&SyncDebtCount::event>("event", "event"),
                                                  column<&SyncDebtCount::entityTable>("table_name", "entityTable"),
                                                  column<&SyncDebtCount::amount>("amount", "amount"));
    static constexpr std::array<std::string_view, 2> primaryKeyColumns{"event", "table_name"};

    static QStringList customConstraints()
    {
        QStringList events;
        // Walks the enum by number, so its values must run from 0 without gaps and rebuildDropped
        // must stay the last: an event declared after it would be missing from the CHECK and its
        // insert refused.
        for (int event = 0; event <= int(DeviceCounterEvent::rebuildDropped); ++event) {
            events.append(toWire(DeviceCounterEvent(event)));
        }
        // An amount of 1 cannot be counted down to 0: the update would fail, so the row has to be
        // deleted instead.
        return {QStringLiteral("CHECK (event IN (%1))").arg(sqlValues(events)), QStringLiteral("CHECK (amount > 0)")};
    }
};

using SyncDebtCountsCompanion = Companion<SyncDebtCountsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncDebtCountsTable)
