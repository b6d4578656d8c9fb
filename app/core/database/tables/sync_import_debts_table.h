/*
 * Remembers server records that could not be stored, one row per table and record id, so a record
 * has one reason at a time. The constraints make the row's shape follow from that reason: missing
 * parents bring a parent list, an unrepresentable record brings a detail, and neither may carry
 * the other's field.
 */
#pragma once

#include "packages/schema/companion.h"
#include "packages/schema/schema_entity.h"
#include "packages/schema/sql_values.h"
#include "packages/schema/table_definition.h"
#include "packages/sync/pull/import_debt.h"
#include "packages/sync/pull/unrepresentable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik::db {

// A server record this device failed to store, asked for again by id until it is settled.
struct SyncImportDebt
{
    QString entityTable;
    QString recordId;
    QString reason;
    std::optional<QString> detail;
    std::optional<QString> missingParents;
    QString build;

    friend bool operator==(const SyncImportDebt&, const SyncImportDebt&) = default;
};

struct SyncImportDebtsTable : TableDefinition<SyncImportDebtsTable, SyncImportDebt>
{
    static constexpr std::string_view sqlName = "sync_import_debts";
    static constexpr std::string_view rowName = "SyncImportDebt";
    static constexpr std::string_view companionName = "SyncImportDebtsCompanion";
    static constexpr int schemaPosition = 21;
    static constexpr auto columnList = std::tuple(
        column<&SyncImportDebt::entityTable>("table_name", "entityTable"),
        column<&SyncImportDebt::recordId>("record_id", "recordId"), column<&SyncImportDebt::reason>("reason", "reason"),
        column<&SyncImportDebt::detail>("detail", "detail"),
        column<&SyncImportDebt::missingParents>("missing_parents", "missingParents"),
        column<&SyncImportDebt::build>("build", "build"));
    static constexpr std::array<std::string_view, 2> primaryKeyColumns{"table_name", "record_id"};

    static QStringList customConstraints()
    {
        // The stored texts come from the types that read them back.
        const QString parentsMissing = toWire(DebtReason::parentsMissing);
        const QString unrepresentable = toWire(DebtReason::notRepresentable);
        QStringList details;
        // Relies on Unrepresentable running from 0 without gaps up to constraint as its last
        // value; a kind declared after it would be missing from the list, and a debt with it
        // refused.
        for (int kind = 0; kind <= int(Unrepresentable::constraint); ++kind) {
            details.append(toWire(Unrepresentable(kind)));
        }
        // A comparison in SQLite yields 0 or 1, so "=" between two conditions means that both hold
        // or neither does. With the reason parentsMissing, missing_parents must be set (1 = 1) and
        // detail must be NULL (0 = 0); an empty missing_parents still counts as set.
        return {
            QStringLiteral("CHECK (reason IN (%1))").arg(sqlValues({parentsMissing, unrepresentable})),
            QStringLiteral("CHECK (detail IS NULL OR detail IN (%1))").arg(sqlValues(details)),
            QStringLiteral("CHECK ((reason = %1) = (missing_parents IS NOT NULL))").arg(sqlValues({parentsMissing})),
            QStringLiteral("CHECK ((reason = %1) = (detail IS NOT NULL))").arg(sqlValues({unrepresentable})),
            QStringLiteral("CHECK (build <> '')")};
    }
};

using SyncImportDebtsCompanion = Companion<SyncImportDebtsTable>;

}  // namespace sorvantik::db

SORVANTIK_SCHEMA_ENTITY(sorvantik::db::SyncImportDebtsTable)
