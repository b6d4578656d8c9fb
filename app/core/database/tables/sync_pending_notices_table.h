/*
 * Notes which records the next message has to count, by kind, table and record. All three columns
 * form the key, so the table works as a set: that a record was affected is kept, how often is not.
 */
#pragma once

#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"

#include <QString>
#include <QStringList>

namespace sorvantik::db {

// A record that the message after the next completed synchronisation must count, once per kind.
struct SyncPendingNotice
{
    QString kind;
    QString entityTable;
    QString recordId;

    friend bool operator==(const SyncPendingNotice&, const SyncPendingNotice&) = default;
};

struct SyncPendingNoticesTable : TableDefinition<SyncPendingNoticesTable, SyncPendingNotice>
{
    static constexpr std::string_view sqlName = "sync_pending_notices";
    static constexpr std::string_view rowName = "SyncPendingNotice";
    static constexpr std::string_view companionName = "SyncPendingNoticesCompanion";
    static constexpr int schemaPosition = 23;
    static constexpr auto columnList = std::tuple(column<&SyncPendingNotice::kind>("kind", "kind"),
                                                  column<&SyncPendingNotice::entityTable>("table_name", "entityTable"),
                                                  column<&SyncPendingNotice::recordId>("record_id", "recordId"));
    // A record replaced twice takes one row, and a second plain insert conflicts; one replaced and
    // also discarded takes two rows, one under each kind.
    static constexpr std::array<std::string_view, 3> primaryKeyColumns{"kind", "table_name", "record_id"};

    static QStringList customConstraints()
    {
        // The stored texts of SyncNoticeKind, in declaration order.
        const QStringList kinds{QStringLiteral("replaced"), QStringLiteral("discarded")};
        // The texts are typed out here rather than taken from the enum, so a kind added to
        // SyncNoticeKind is refused until it is listed too.
        return {QStringLiteral("CHECK (kind IN (%1))").arg(sqlValues(kinds))};
    }
};

using SyncPendingNoticesCompanion = Companion<SyncPendingNoticesTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncPendingNoticesTable)
