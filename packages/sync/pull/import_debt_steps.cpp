/*
 * Turns rows the store refused into import debts, books them and counts them. classifyRejected
 * finds each refused row in the page, collects the parents it names, asks the store which of them
 * exist and lets causeOf choose the cause. recordDebts then stores those debts, adds the new ones
 * to the caller's tally and logs kinds not yet known for the build. acknowledgedIn stands apart
 * and reads which re-fetched ids an answer names.
 */
#include "packages/sync/pull/import_debt_steps.h"

#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"
#include "packages/sync/pull/sync_import_defect.h"

#include <QHash>
#include <QSet>

#include <map>
#include <set>

namespace sorvantik {

namespace {

// A missing member, a null and a number all count as no text, so callers need not tell them apart.
std::optional<QString> textMember(const SyncRecordJson& row, const QString& name)
{
    if (!row.is_object()) {
        return std::nullopt;
    }
    const auto member = row.find(name.toStdString());
    if (member == row.end() || !member->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(member->get<std::string>());
}

}  // namespace

QCoro::Task<RecordPresence> SyncStorePresence::presence(SyncStore& store, SyncImportScope* scope,
                                                        QList<RecordRef> records, const SyncTableByName& tables)
{
    std::map<QString, QList<QString>> idsPerTable;
    for (const RecordRef& record : records) {
        QList<QString>& ids = idsPerTable[record.table];
        // Several rows can share a parent; its id goes into the query once.
        if (!ids.contains(record.id)) {
            ids.append(record.id);
        }
    }
    // Shared, because the returned function outlives this coroutine and may be copied; the copies
    // then read the same set.
    auto present = std::make_shared<QSet<RecordRef>>();
    for (const auto& [table, ids] : idsPerTable) {
        const SyncTable* entry = tables.find(table);
        const QString key = entry ? entry->primaryKey : QStringLiteral("id");
        auto lookup = store.idsWhere(scope, table, key, ids);
        const QList<QString> existing = co_await lookup;
        for (const QString& id : existing) {
            present->insert({id, table});
        }
    }
    // The answer is a snapshot: a record stored later, or one that was not asked about, is
    // reported as absent.
    co_return [present](const RecordRef& record) { return present->contains(record); };
}

QList<RecordRef> parentsOf(const SyncTable& table, const SyncRecordJson& row)
{
    QList<RecordRef> parents;
    for (const Reference& reference : table.references) {
        if (const auto id = textMember(row, reference.column)) {
            parents.append({*id, reference.table});
        }
    }
    return parents;
}

DebtCause causeOf(const RejectedRow& rejected, const QList<RecordRef>& parents, const RecordPresence& present)
{
    QList<RecordRef> absent;
    for (const RecordRef& parent : parents) {
        if (!present(parent)) {
            absent.append(parent);
        }
    }
    // One absent parent is enough to outweigh the row's own kind. With parents A and B and only A
    // stored, the cause is ParentsMissing with B.
    if (!absent.isEmpty()) {
        return ParentsMissing{absent};
    }
    return NotRepresentable{rejected.kind};
}

QCoro::Task<QList<ImportDebt>> classifyRejected(SyncStore& store, SyncImportScope* scope, QList<RejectedRow> rejected,
                                                const RowsByTable& rows, const SyncTableByName& tables)
{
    if (rejected.isEmpty()) {
        co_return QList<ImportDebt>();
    }
    // Page rows by primary key, indexed per table at its first use.
    std::map<QString, QHash<QString, const SyncRecordJson*>> indexes;
    // The index holds pointers into rows, so rows must stay unchanged while it is used. Of two
    // page rows with the same key, the later one is found.
    const auto pageRow = [&](const RecordRef& record, const SyncTable& table) -> const SyncRecordJson* {
        auto index = indexes.find(record.table);
        if (index == indexes.end()) {
            index = indexes.emplace(record.table, QHash<QString, const SyncRecordJson*>()).first;
            const auto page = rows.find(record.table);
            if (page != rows.end()) {
                for (const SyncRecordJson& row : page->second) {
                    if (const auto key = textMember(row, table.primaryKey)) {
                        index->second.insert(*key, &row);
                    }
                }
            }
        }
        return index->second.value(record.id, nullptr);
    };

    QList<QList<RecordRef>> parents;
    QList<RecordRef> allParents;
    for (const RejectedRow& row : rejected) {
        QList<RecordRef> ofRow;
        const SyncTable* table = tables.find(row.record.table);
        if (row.kind != Unrepresentable::conversion && table) {
            if (const SyncRecordJson* json = pageRow(row.record, *table)) {
                ofRow = parentsOf(*table, *json);
            }
        }
        // Both lists are extended for every rejected row: allParents by the single parents,
        // parents by one list, even an empty one, so that parents.at(i) belongs to rejected.at(i).
        allParents.append(ofRow);
        parents.append(ofRow);
    }
    auto lookup = SyncStorePresence::presence(store, scope, allParents, tables);
    const RecordPresence present = co_await lookup;
    QList<ImportDebt> debts;
    for (qsizetype i = 0; i < rejected.size(); ++i) {
        debts.append({rejected.at(i).record, causeOf(rejected.at(i), parents.at(i), present)});
    }
    co_return debts;
}

QCoro::Task<void> recordDebts(SyncDebts& debts, SyncImportScope& scope, QList<ImportDebt> pageDebts, QString build,
                              DeviceCounts& tally)
{
    if (pageDebts.isEmpty()) {
        co_return;
    }
    // Read before recording, so a pair is reported only the first time it occurs for this build.
    auto reading = debts.unrepresentableIn(&scope, build);
    const UnrepresentablePairs known = co_await reading;
    auto recording = debts.record(scope, pageDebts, build);
    const QList<ImportDebt> arisen = co_await recording;
    for (const ImportDebt& debt : arisen) {
        const DeviceCounterEvent event = std::holds_alternative<ParentsMissing>(debt.cause)
                                             ? DeviceCounterEvent::aroseParentsMissing
                                             : DeviceCounterEvent::aroseNotRepresentable;
        // Only newly arisen debts count; a record that was already owed adds nothing.
        tally[{event, debt.record.table}] += 1;
    }
    UnrepresentablePairs reported = known;
    // Runs over all debts of the page, not only the new ones, so a record already owed is still
    // reported when its kind is new for the build. Three rows of one table with the same unknown
    // kind lead to one report.
    for (const ImportDebt& debt : pageDebts) {
        const auto* cause = std::get_if<NotRepresentable>(&debt.cause);
        if (!cause || !reported.insert({debt.record.table, cause->kind}).second) {
            continue;
        }
        const QString kind = toWire(cause->kind);
        AppLogger::error(QStringLiteral("Sync-Import: Zeile nicht darstellbar"), LogArea::sync,
                         std::make_exception_ptr(SyncImportDefect(debt.record.table, kind)), std::nullopt,
                         Diagnostic::syncImport(debt.record.table, kind));
    }
    if (!arisen.isEmpty()) {
        AppLogger::debug(QString::number(arisen.size())
                             + QStringLiteral(" Zeile(n) geschuldet, sie werden nach ID nachgeholt."),
                         LogArea::sync);
    }
}

std::optional<IdsByTable> acknowledgedIn(const SyncRecordJson& response)
{
    if (!response.is_object()) {
        return std::nullopt;
    }
    const auto member = response.find("refetched");
    // Null counts as absent, whereas an empty object gives an empty map.
    if (member == response.end() || member->is_null()) {
        return std::nullopt;
    }
    const auto wrongType = [] {
        return FormatException(
            QStringLiteral("Sync-Antwort: \u201Erefetched\u201C ist keine Liste von Kennungen je Tabelle."));
    };
    if (!member->is_object()) {
        throw wrongType();
    }
    IdsByTable acknowledged;
    for (const auto& [table, ids] : member->items()) {
        if (!ids.is_array()) {
            throw wrongType();
        }
        // The entry is created before its ids are read, so a table with an empty list still
        // appears in the result.
        QList<QString>& list = acknowledged[QString::fromStdString(table)];
        for (const auto& id : ids) {
            if (!id.is_string()) {
                throw wrongType();
            }
            list.append(QString::fromStdString(id.get<std::string>()));
        }
    }
    return acknowledged;
}

}  // namespace sorvantik
