/*
 * Applies one page of a sync answer to the local store, and ends a full pull by dropping rows the
 * server no longer lists. processResponse decrypts the page in a prepare step and runs apply in an
 * import scope, where a shared Page carries rows, open local work, ids and counts from step to
 * step. Order matters there, as later steps read what earlier ones noted in the page.
 * completeRebuild runs in a scope of its own, working from the RebuildSight that see gathered.
 * Both paths use hullOf, discardOpenWork and settleInto.
 */
#include "packages/sync/pull/sync_data_processor.h"

#include "packages/core/app_error.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/observability/app_logger.h"
#include "packages/sync/pull/client_field_merge.h"
#include "packages/sync/pull/import_debt_steps.h"
#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/outbox/sync_conflict.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/sync_field_crypto.h"
#include "packages/sync/pull/sync_import_defect.h"
#include "packages/sync/table_order.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace sorvantik {

namespace {

using IdSets = std::map<QString, QSet<QString>>;

// 365 days of 86,400 seconds. forgetExpiredSeenDeletions subtracts it from the given time to get
// the cut-off.
constexpr std::chrono::seconds kSeenDeletionLifetime{31'536'000};

void addCount(DeviceCounts& tally, DeviceCounterEvent event, const QString& table, int64_t amount)
{
    // An amount below one leaves no key behind, so an empty tally still means that nothing was
    // counted.
    if (amount >= 1) {
        tally[{event, table}] += amount;
    }
}

std::optional<QString> textOf(const SyncRecordJson& object, const QString& key)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto member = object.find(key.toStdString());
    if (member == object.end() || !member->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(member->get<std::string>());
}

// An entry's id: a non-empty text under the table's key of an object entry.
std::optional<QString> entryIdOf(const SyncTable& table, const SyncRecordJson& entry)
{
    const auto id = textOf(entry, table.primaryKey);
    if (!id || id->isEmpty()) {
        return std::nullopt;
    }
    return id;
}

FormatException wrongSection(const std::string& name)
{
    return FormatException(QStringLiteral("Sync-Antwort: \u201E") + QString::fromStdString(name)
                           + QStringLiteral("\u201C ist keine Liste."));
}

// The named section, nullptr when the page has none; anything but an array fails the page.
const SyncRecordJson* sectionOf(const SyncRecordJson& response, const std::string& name)
{
    const auto section = response.find(name);
    if (section == response.end()) {
        return nullptr;
    }
    if (!section->is_array()) {
        throw wrongSection(name);
    }
    return &*section;
}

// A row's "field_clocks": absent, or an object of texts; anything else throws "field_clocks".
std::optional<FieldClockMap> clocksOf(const SyncRecordJson& row)
{
    const auto member = row.find("field_clocks");
    if (member == row.end()) {
        return std::nullopt;
    }
    if (!member->is_object()) {
        throw FormatException(QStringLiteral("field_clocks"));
    }
    FieldClockMap clocks;
    for (const auto& [column, clock] : member->items()) {
        if (!clock.is_string()) {
            throw FormatException(QStringLiteral("field_clocks"));
        }
        clocks[QString::fromStdString(column)] = QString::fromStdString(clock.get<std::string>());
    }
    return clocks;
}

const std::vector<std::string>& metaMembers()
{
    static const std::vector<std::string> members = [] {
        std::vector<std::string> list;
        for (const QString& column : metaColumns()) {
            list.push_back(column.toStdString());
        }
        return list;
    }();
    return members;
}

bool isMetaMember(const std::string& name)
{
    const auto& members = metaMembers();
    return std::find(members.begin(), members.end(), name) != members.end();
}

// The columns a pulled row of the table must name to be stored as it came; none when the store does
// not say them, or when the merge would keep a local value of one anyway (a meta column besides the
// key and "updated_at").
std::optional<std::vector<std::string>> completeRowColumns(const SyncStore& store, const SyncTable& table)
{
    const std::optional<QStringList> columns = store.columnsOf(table.name);
    if (!columns) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const QString& column : *columns) {
        // mergeIncomingRecord skips such a column, so a row stored directly could differ from a
        // merged one. Returning none sends the table's rows without open work through the merge.
        if (column != table.primaryKey && column != u"updated_at" && metaColumns().contains(column)) {
            return std::nullopt;
        }
        names.push_back(column.toStdString());
    }
    return names;
}

// Whether merging the row (without open fields) over any local row, or storing it where there is
// none, gives the same row and clocks: it names every column, its "updated_at" is a text, and its
// field clocks are texts of columns it names that are not meta columns. Such a row needs no local
// row: the merge over it would take every value and every clock from the row.
bool mergesAsItCame(const SyncRecordJson& row, const std::vector<std::string>& columns)
{
    for (const std::string& column : columns) {
        if (!row.contains(column)) {
            return false;
        }
    }
    const auto updatedAt = row.find("updated_at");
    const auto clocks = row.find("field_clocks");
    // A row without clocks does not qualify: over a local row the merge hands on an empty clock
    // map to store, while the direct path hands on none.
    if (updatedAt == row.end() || !updatedAt->is_string() || clocks == row.end() || !clocks->is_object()) {
        return false;
    }
    // The merge keeps a clock only for a column that the row names and that is not a meta column.
    // Any other clock would be dropped there but kept on the direct path, so such a row must be
    // merged.
    for (const auto& [column, clock] : clocks->items()) {
        if (!clock.is_string() || isMetaMember(column) || !row.contains(column)) {
            return false;
        }
    }
    return true;
}

struct Tombstone
{
    QString id;
    QString hlc;
};

struct Tombstones
{
    // Per table in contract order, only tables whose section is present.
    QList<std::pair<QString, QList<Tombstone>>> byTable;
    std::map<QString, int> malformed;
};

Tombstones tombstonesIn(const SyncRecordJson& response)
{
    Tombstones tombstones;
    for (const SyncTable& table : syncContract()) {
        const SyncRecordJson* section = sectionOf(response, "deleted_" + table.name.toStdString());
        if (!section) {
            continue;
        }
        QList<Tombstone> list;
        for (const SyncRecordJson& entry : *section) {
            // Tombstones carry their id under "id" whatever the table, not under the table's own
            // primary key as rows do.
            const auto id = textOf(entry, QStringLiteral("id"));
            const auto hlc = textOf(entry, QStringLiteral("hlc"));
            if (id && hlc) {
                list.append({*id, *hlc});
            } else {
                ++tombstones.malformed[table.name];
            }
        }
        tombstones.byTable.append({table.name, list});
    }
    return tombstones;
}

// Whether the page would write nothing: every member the import reads (the conflict inbox, each
// table's rows and tombstones, the re-fetched ids) is absent or an empty list. A member of the wrong
// kind is left to the import, which fails the page on it.
bool carriesNothing(const SyncRecordJson& response)
{
    // Left to the import, so that apply refuses an answer that is not an object instead of it
    // passing as an empty page.
    if (!response.is_object()) {
        return false;
    }
    const auto absentOrEmpty = [&response](const std::string& name) {
        const auto member = response.find(name);
        // A null member is neither absent nor an array, so it counts as something to import.
        return member == response.end() || (member->is_array() && member->empty());
    };
    if (!absentOrEmpty("conflicts")) {
        return false;
    }
    for (const SyncTable& table : syncContract()) {
        const std::string name = table.name.toStdString();
        if (!absentOrEmpty(name) || !absentOrEmpty("deleted_" + name)) {
            return false;
        }
    }
    // An id here matters even without any rows, since settleAcknowledged may settle a debt by it:
    // {"t": []} carries nothing, {"t": ["7"]} does.
    const auto refetched = response.find("refetched");
    if (refetched == response.end() || refetched->is_null()) {
        return true;
    }
    if (!refetched->is_object()) {
        return false;
    }
    return std::all_of(refetched->begin(), refetched->end(),
                       [](const SyncRecordJson& ids) { return ids.is_array() && ids.empty(); });
}

// QSet has no fixed order; sorting gives the same list for the same ids. Tables without ids are
// left out, so an empty result means there is nothing to do.
std::map<QString, QList<QString>> sortedLists(const IdSets& sets)
{
    std::map<QString, QList<QString>> lists;
    for (const auto& [table, ids] : sets) {
        if (ids.isEmpty()) {
            continue;
        }
        QList<QString> list(ids.begin(), ids.end());
        std::sort(list.begin(), list.end());
        lists[table] = list;
    }
    return lists;
}

bool holds(const IdSets& sets, const QString& table, const QString& id)
{
    const auto found = sets.find(table);
    return found != sets.end() && found->second.contains(id);
}

bool hasOpenWork(const OpenFields& open, const QString& table, const QString& id)
{
    const auto found = open.find(table);
    return found != open.end() && found->second.contains(id);
}

// The worker's step: its own service from its own copy of the key, which is wiped when the step
// ends, whichever way.
struct Decryption
{
    SyncRecordJson response;
    QList<RecordRef> undecryptable;
};

}  // namespace

// The state of one page import, filled step by step by apply and the methods it calls. It is held
// by shared pointer, so it outlives the suspended steps, and processResponse reads the tally from
// it at the end.
struct SyncDataProcessor::Page
{
    SyncRecordJson response;
    QList<RecordRef> undecryptable;
    Instant serverTime;
    DeviceCounts tally;
    QList<OutboxEntry> entries;
    OpenFields open;
    // Ids as delivered, including rows the merge later leaves out; settleAcknowledged needs them
    // after the sections have been emptied.
    IdSets incomingIds;
    // Clocks to store for the merged rows. storeMerged removes those of refused rows before apply
    // writes the rest.
    std::map<RecordRef, FieldClockMap> clocks;
    QList<RecordRef> malformed;
    std::map<QString, int> withoutId;
    // Records this page left owed. An acknowledgement in the same answer must not settle them.
    QSet<RecordRef> debtRecords;
    QSet<RecordRef> tombstoned;
};

namespace {

// Everything comes by value or shared pointer, so nothing here depends on the caller's frame while
// the work runs. The two results are written by the work and may be read only once this task has
// finished.
QCoro::Task<void> decryptPage(std::shared_ptr<SyncOffload> offload, std::shared_ptr<const SecretBytes> key,
                              SyncRecordJson response, std::shared_ptr<SyncRecordJson> decrypted,
                              std::shared_ptr<QList<RecordRef>> undecryptable)
{
    std::function<void()> work = [key = std::move(key), body = std::move(response), decrypted,
                                  undecryptable]() mutable {
        // The key reference moves out of the closure into a local and is released as soon as the
        // service is built, before the response is decrypted.
        std::shared_ptr<const SecretBytes> own = std::move(key);
        const DataEncryptionService service(own->bytes());
        own.reset();
        *undecryptable = SyncFieldCrypto::decryptResponse(body, service);
        *decrypted = std::move(body);
    };
    co_await offload->run(std::move(work));
}

}  // namespace

SyncDataProcessor::SyncDataProcessor(Ports ports)
    : m_ports(std::move(ports))
{
}

// The contract is sorted once, at the first call; hullOf depends on the resulting order.
const QList<SyncTable>& SyncDataProcessor::order()
{
    if (!m_order) {
        m_order = topologicalOrder(syncContract());
    }
    return *m_order;
}

void SyncDataProcessor::reportDefect(const QString& table, const QString& kind, const QString& message)
{
    // The first insert of a pair lets the message through. The same defect on a later page stays
    // silent, even with another count in its message.
    if (!m_reported.insert({table, kind}).second) {
        return;
    }
    AppLogger::error(message, LogArea::sync, std::make_exception_ptr(SyncImportDefect(table, kind)), std::nullopt,
                     Diagnostic::syncImport(table, kind));
}

QCoro::Task<ImportReport> SyncDataProcessor::processResponse(SyncRecordJson response, Instant serverTime)
{
    // Keeps the processor alive until the import has finished. The processor must be owned by a
    // shared_ptr, otherwise shared_from_this throws.
    const std::shared_ptr<SyncDataProcessor> self = shared_from_this();
    // The usual answer when nothing changed elsewhere opens no write: the import's transaction holds
    // the connection for a turn of the main thread per statement, and every read waits behind it.
    if (carriesNothing(response)) {
        co_return ImportReport();
    }
    const auto page = std::make_shared<Page>();
    page->serverTime = serverTime;
    const auto decrypted = std::make_shared<SyncRecordJson>();
    const auto undecryptable = std::make_shared<QList<RecordRef>>();
    // The key is fetched here, when the closure is built, not when it runs. Response and key are
    // moved on at the call, so the closure can be run only once.
    std::function<QCoro::Task<void>()> prepare = [offload = m_ports.offload, key = m_ports.encryption->rawKey(),
                                                  response = std::move(response), decrypted, undecryptable]() mutable {
        return decryptPage(offload, std::move(key), std::move(response), decrypted, undecryptable);
    };
    // Takes over what prepare produced, so prepare has to be finished before this runs.
    std::function<QCoro::Task<void>(SyncImportScope&)> apply = [self, page, decrypted,
                                                                undecryptable](SyncImportScope& scope) {
        page->response = std::move(*decrypted);
        page->undecryptable = std::move(*undecryptable);
        return self->apply(scope, page);
    };
    auto importing = m_ports.writeScope->runImport(std::move(apply), std::move(prepare));
    co_await importing;
    ImportReport report;
    report.counts = page->tally;
    co_return report;
}

// Runs one page in a fixed order: inbox, merge, storing, clocks, deletions, acknowledgements,
// counters. A wrong overall shape throws out of the import, while a defect in a single row or
// tombstone is reported or becomes a debt.
QCoro::Task<void> SyncDataProcessor::apply(SyncImportScope& scope, std::shared_ptr<Page> page)
{
    // A copy of the ports keeps the services alive across the suspensions below.
    const Ports ports = m_ports;
    Page& p = *page;
    if (!p.response.is_object()) {
        throw FormatException(QStringLiteral("Sync-Antwort: kein JSON-Objekt."));
    }
    co_await takeInbox(scope, p);
    // Has to come before mergeWithLocal, which moves the entries away and leaves some rows out.
    noteIncomingIds(p);

    // Open local work, read once.
    p.entries = co_await ports.outbox->allEntries(&scope);
    p.open = openFieldsByRecord(p.entries, kSyncTableByName());

    co_await mergeWithLocal(scope, p);
    for (const auto& [table, count] : p.withoutId) {
        reportDefect(table, QStringLiteral("missing_id"),
                     QStringLiteral("Sync-Import: ") + QString::number(count)
                         + QStringLiteral(" Zeile(n) ohne ID übersprungen"));
    }
    const UpsertResult stored = co_await storeMerged(scope, p);

    // Only ids that were written settle a debt as imported here. Refused rows are not among them
    // and stay owed.
    IdSets written;
    for (const auto& [table, ids] : stored.written) {
        written[table] = QSet<QString>(ids.begin(), ids.end());
    }
    co_await settleInto(scope, written, DeviceCounterEvent::settledImported, p.tally);

    // Comes after storeMerged, which has taken out the clocks of refused rows. The exchange leaves
    // the page with an empty map.
    if (!p.clocks.empty()) {
        co_await ports.clocks->replace(scope, std::exchange(p.clocks, {}));
    }

    // Rows are stored first, so a row of this page that hangs under a record the page deletes is
    // already in the store when the hull is collected.
    co_await applyDeletions(scope, p);
    // Comes after the other steps because it needs the complete debtRecords and tombstoned sets.
    co_await settleAcknowledged(scope, p);

    if (!p.tally.empty()) {
        co_await ports.debts->count(scope, p.tally);
    }
}

// The conflict inbox: its records remembered as replaced, its highest sequence acknowledged.
QCoro::Task<void> SyncDataProcessor::takeInbox(SyncImportScope& scope, const Page& page)
{
    const Ports ports = m_ports;
    const SyncConflictInbox inbox = SyncConflictInbox::of(page.response);
    if (inbox.malformed > 0) {
        reportDefect(QStringLiteral("conflicts"), QStringLiteral("conflict_malformed"),
                     QStringLiteral("Sync-Import: ") + QString::number(inbox.malformed)
                         + QStringLiteral(" Eintrag/Einträge des Postfachs in falscher Form übersprungen"));
    }
    QList<RecordRef> replaced;
    for (const SyncConflict& conflict : inbox.conflicts) {
        replaced.append({conflict.recordId, conflict.tableName});
    }
    if (!replaced.isEmpty()) {
        co_await ports.notices->remember(scope, SyncNoticeKind::replaced, replaced);
    }
    if (inbox.highestSeq) {
        co_await ports.conflictAck->acknowledge(scope, *inbox.highestSeq);
    }
}

// The ids the page delivers, before merging.
void SyncDataProcessor::noteIncomingIds(Page& page)
{
    for (const SyncTable& table : syncContract()) {
        const SyncRecordJson* section = sectionOf(page.response, table.name.toStdString());
        if (!section) {
            continue;
        }
        QSet<QString>& ids = page.incomingIds[table.name];
        for (const SyncRecordJson& entry : *section) {
            if (const auto id = entryIdOf(table, entry)) {
                ids.insert(*id);
            }
        }
    }
}

// The merged rows move out of the page (nothing reads a table's section after this) and are stored;
// rows the store refused, and records that could not be read, become debts.
QCoro::Task<UpsertResult> SyncDataProcessor::storeMerged(SyncImportScope& scope, Page& page)
{
    const Ports ports = m_ports;
    RowsByTable rows;
    for (const SyncTable& table : syncContract()) {
        const auto section = page.response.find(table.name.toStdString());
        if (section == page.response.end() || section->empty()) {
            continue;
        }
        rows[table.name] =
            QList<SyncRecordJson>(std::make_move_iterator(section->begin()), std::make_move_iterator(section->end()));
        section->clear();
    }
    UpsertResult stored;
    if (!rows.empty()) {
        stored = co_await ports.store->upsertRows(scope, rows);
    }
    // classifyRejected looks up the refused rows in this map, which therefore has to outlive the
    // call.
    const QList<ImportDebt> classified =
        co_await classifyRejected(*ports.store, &scope, stored.rejected, rows, kSyncTableByName());
    for (const ImportDebt& debt : classified) {
        // Without this, apply would store clocks for values the store did not take.
        page.clocks.erase(debt.record);
    }

    QList<ImportDebt> debts;
    for (const RecordRef& record : std::as_const(page.undecryptable)) {
        debts.append({record, NotRepresentable{Unrepresentable::unreadable}});
    }
    for (const RecordRef& record : std::as_const(page.malformed)) {
        debts.append({record, NotRepresentable{Unrepresentable::malformed}});
    }
    debts.append(classified);
    // All debts of the page go in, also those already owed earlier, which recordDebts does not
    // count again.
    for (const ImportDebt& debt : debts) {
        page.debtRecords.insert(debt.record);
    }
    co_await recordDebts(*ports.debts, scope, debts, ports.buildId, page.tally);
    co_return stored;
}

// Goes through each table's rows twice: first to find out which local rows are needed and fetch
// them together, then to merge. The section is replaced by the merged rows, without those that
// have no id, a pending local insert or delete, or malformed clocks.
QCoro::Task<void> SyncDataProcessor::mergeWithLocal(SyncImportScope& scope, Page& page)
{
    const Ports ports = m_ports;
    for (const SyncTable& table : syncContract()) {
        const auto section = page.response.find(table.name.toStdString());
        if (section == page.response.end()) {
            continue;
        }
        if (!section->is_array()) {
            throw wrongSection(table.name.toStdString());
        }
        QList<std::pair<QString, SyncRecordJson>> kept;
        for (SyncRecordJson& entry : *section) {
            if (const auto id = entryIdOf(table, entry)) {
                kept.append({*id, std::move(entry)});
            } else {
                ++page.withoutId[table.name];
            }
        }
        const auto openOfTable = page.open.find(table.name);
        const std::optional<std::vector<std::string>> complete = completeRowColumns(*ports.store, table);
        QList<QString> ids;
        // Only rows the local row can change are merged with it; the others are stored as they came.
        QList<QString> toMerge;
        // The local clocks matter only for the open fields, which keep theirs.
        QList<QString> withOpenFields;
        for (const auto& [id, row] : kept) {
            ids.append(id);
            // Three states: outer empty means no open work; outer set and inner empty, a pending
            // insert or delete; both set, the columns edited here.
            std::optional<std::optional<ColumnSet>> openEntry;
            if (openOfTable != page.open.end()) {
                const auto open = openOfTable->second.find(id);
                if (open != openOfTable->second.end()) {
                    openEntry = open->second;
                    if (open->second && !open->second->empty()) {
                        withOpenFields.append(id);
                    }
                }
            }
            // Open columns need the local row; a pending insert or delete does not, because the
            // row is skipped below. Without open work only a row that cannot stand alone is
            // merged, for example one that leaves out a column.
            if (openEntry ? openEntry->has_value() : !(complete && mergesAsItCame(row, *complete))) {
                toMerge.append(id);
            }
        }
        std::map<QString, SyncRecordJson> localRows;
        ClocksById localClocks;
        if (!toMerge.isEmpty()) {
            // An id without a local row is missing from the answer, and its incoming row is then
            // treated as new.
            QList<SyncRecordJson> locals = co_await ports.store->rowsAsJson(&scope, table.name, toMerge);
            for (SyncRecordJson& local : locals) {
                if (const auto id = textOf(local, table.primaryKey)) {
                    localRows[*id] = std::move(local);
                }
            }
            if (!withOpenFields.isEmpty()) {
                localClocks = co_await ports.clocks->clocksFor(&scope, table.name, withOpenFields);
            }
        }
        // A local row is merged into once, unless the page repeats its id.
        const bool takeLocal = QSet<QString>(ids.begin(), ids.end()).size() == ids.size();
        SyncRecordJson merged = SyncRecordJson::array();
        for (auto& [id, row] : kept) {
            std::optional<ColumnSet> openFields;
            if (openOfTable != page.open.end()) {
                const auto open = openOfTable->second.find(id);
                if (open != openOfTable->second.end()) {
                    if (!open->second) {
                        // A pending local insert or delete: it reaches the server with the next push.
                        continue;
                    }
                    openFields = open->second;
                }
            }
            const RecordRef record{id, table.name};
            try {
                // Throws on malformed clocks; the catch below sets this one row aside as a future
                // debt, and the page goes on.
                std::optional<FieldClockMap> incomingClocks = clocksOf(row);
                // Removed once read, so that the clocks are not stored as a column of the row.
                row.erase("field_clocks");
                const auto local = localRows.find(id);
                // True for a new record and for one left out of toMerge; neither has a local row
                // to merge with.
                if (local == localRows.end()) {
                    if (incomingClocks) {
                        page.clocks[record] = std::move(*incomingClocks);
                    }
                    merged.push_back(std::move(row));
                    continue;
                }
                const auto clocks = localClocks.find(id);
                const FieldClockMap noClocks;
                // If the page repeats an id, each occurrence is merged over the same untouched
                // local row, not over the earlier result. The clocks of the last one merged
                // remain.
                ClientMergeResult result =
                    mergeIncomingRecord(row, clocks == localClocks.end() ? noClocks : clocks->second,
                                        takeLocal ? std::move(local->second) : SyncRecordJson(local->second),
                                        openFields.value_or(ColumnSet()), incomingClocks);
                page.clocks[record] = std::move(result.clocks);
                merged.push_back(std::move(result.row));
            } catch (const FormatException&) {
                page.malformed.append(record);
            } catch (const SyncRecordJson::exception&) {
                page.malformed.append(record);
            }
        }
        *section = std::move(merged);
    }
}

// Deletes the records named by tombstones and cleans up after the hull, meaning those records and
// what hullOf finds below them. Whatever depends on stored references is read before deleteRows.
QCoro::Task<void> SyncDataProcessor::applyDeletions(SyncImportScope& scope, Page& page)
{
    const Ports ports = m_ports;
    const Tombstones tombstones = tombstonesIn(page.response);
    for (const auto& [table, count] : tombstones.malformed) {
        reportDefect(table, QStringLiteral("tombstone_malformed"),
                     QStringLiteral("Sync-Import: ") + QString::number(count)
                         + QStringLiteral(" Tombstone-Eintrag/Einträge in falscher Form übersprungen"));
    }
    std::map<RecordRef, QString> applicable;
    IdSets direct;
    for (const auto& [table, list] : tombstones.byTable) {
        for (const Tombstone& tombstone : list) {
            // Noted before the test for open work, so that a re-fetched id answered by a tombstone
            // is settled as such even if the deletion is passed over.
            page.tombstoned.insert({tombstone.id, table});
            // A record with open local work is not deleted by its own tombstone here, nor is that
            // tombstone's clock recorded. It can still be in the hull of a deleted parent.
            if (hasOpenWork(page.open, table, tombstone.id)) {
                continue;
            }
            // A later tombstone of the same record replaces the clock of an earlier one.
            applicable[{tombstone.id, table}] = tombstone.hlc;
            direct[table].insert(tombstone.id);
        }
    }
    if (applicable.empty()) {
        co_return;
    }
    const IdSets hull = co_await hullOf(scope, direct);
    // Needs the store's references as they were before the deletion below.
    const IdSets askAgain = co_await movedIntoHull(scope, hull, direct, page);
    co_await discardOpenWork(scope, hull, page.entries, page.tally);
    // Only records with an applicable tombstone are named here. The rest of the hull gets its
    // clocks cleared below, since it has no tombstone clock to record.
    co_await ports.store->deleteRows(scope, sortedLists(direct));
    IdSets others;
    for (const auto& [table, ids] : hull) {
        for (const QString& id : ids) {
            if (!holds(direct, table, id)) {
                others[table].insert(id);
            }
        }
    }
    if (!others.empty()) {
        co_await ports.clocks->clear(scope, sortedLists(others));
    }
    co_await ports.clocks->recordSeenDeletions(scope, applicable, page.serverTime);
    // Settled before the owed records are booked: the search for them starts from records of the
    // hull, and settling afterwards would remove their new debts.
    co_await settleInto(scope, hull, DeviceCounterEvent::settledTombstone, page.tally);

    QList<ImportDebt> owed;
    for (const auto& [table, ids] : sortedLists(askAgain)) {
        for (const QString& id : ids) {
            // An empty parent list still makes a debt; the record is asked for by id without
            // naming what was missing.
            owed.append({{id, table}, ParentsMissing{}});
            page.debtRecords.insert({id, table});
        }
    }
    co_await recordDebts(*ports.debts, scope, owed, ports.buildId, page.tally);
}

QCoro::Task<SyncDataProcessor::IdSets> SyncDataProcessor::movedIntoHull(SyncImportScope& scope, const IdSets& hull,
                                                                        const IdSets& direct, const Page& page)
{
    // The hull follows the local references. One that is an unpushed edit here may differ on the
    // server, which then keeps the record under another parent and never sends it again: the record
    // and what hangs below it here are asked for by id once the deletion is done.
    IdSets moved;
    for (const auto& [tableName, ids] : hull) {
        const auto openOfTable = page.open.find(tableName);
        const SyncTable* table = kSyncTableByName().find(tableName);
        if (openOfTable == page.open.end() || !table) {
            continue;
        }
        for (const QString& id : ids) {
            const auto open = openOfTable->second.find(id);
            // A record without open work has no edited reference, and one with its own applicable
            // tombstone is not asked for again.
            if (open == openOfTable->second.end() || holds(direct, tableName, id)) {
                continue;
            }
            // A pending insert or delete counts as open as a whole. Otherwise a reference column
            // into a table of the hull must be edited: if c was moved here from a to b and the
            // page deletes b, c is in the hull through b while the server may still have it under
            // a.
            const bool referenceOpen =
                !open->second
                || std::any_of(table->references.cbegin(), table->references.cend(), [&](const Reference& reference) {
                       return hull.contains(reference.table) && open->second->contains(reference.column);
                   });
            if (referenceOpen) {
                moved[tableName].insert(id);
            }
        }
    }
    if (moved.empty()) {
        co_return moved;
    }
    IdSets below = co_await hullOf(scope, std::move(moved));
    // What the page deletes itself is gone on the server too.
    for (auto& [table, ids] : below) {
        ids.removeIf([&, &table = table](const QString& id) {
            return holds(direct, table, id) || page.tombstoned.contains({id, table});
        });
    }
    std::erase_if(below, [](const auto& entry) { return entry.second.isEmpty(); });
    co_return below;
}

// Sorts the acknowledged ids by how the page answered them, which decides the counter: delivered,
// deleted or neither. Ids this page left owed are passed over.
QCoro::Task<void> SyncDataProcessor::settleAcknowledged(SyncImportScope& scope, Page& page)
{
    const std::optional<IdsByTable> acknowledged = acknowledgedIn(page.response);
    if (!acknowledged) {
        co_return;
    }
    IdSets imported;
    IdSets tombstone;
    IdSets answered;
    for (const auto& [table, ids] : *acknowledged) {
        for (const QString& id : ids) {
            const RecordRef record{id, table};
            if (page.debtRecords.contains(record)) {
                continue;
            }
            // Written rows were settled in apply already. This still catches delivered rows the
            // merge left out, such as one with a pending local insert or delete.
            if (holds(page.incomingIds, table, id)) {
                imported[table].insert(id);
            } else if (page.tombstoned.contains(record)) {
                tombstone[table].insert(id);
            } else {
                // The answer names the id but brings neither a row nor a tombstone, so the debt
                // ends without a record.
                answered[table].insert(id);
            }
        }
    }
    co_await settleInto(scope, imported, DeviceCounterEvent::settledImported, page.tally);
    co_await settleInto(scope, tombstone, DeviceCounterEvent::settledTombstone, page.tally);
    co_await settleInto(scope, answered, DeviceCounterEvent::settledAcknowledged, page.tally);
}

// Settles the debts for these ids and counts what settle reports, not the number of ids handed in,
// so callers may pass ids without knowing whether they are owed.
QCoro::Task<void> SyncDataProcessor::settleInto(SyncImportScope& scope, const IdSets& ids, DeviceCounterEvent event,
                                                DeviceCounts& tally)
{
    const std::map<QString, QList<QString>> lists = sortedLists(ids);
    if (lists.empty()) {
        co_return;
    }
    const std::shared_ptr<SyncDebts> debts = m_ports.debts;
    const std::map<QString, int64_t> settled = co_await debts->settle(scope, lists);
    for (const auto& [table, count] : settled) {
        addCount(tally, event, table, count);
    }
}

// Grows the given sets by the rows that reference them, one table after another as order() gives
// them. A row found in one table is a parent for the tables that follow, so referenced tables have
// to come first.
QCoro::Task<SyncDataProcessor::IdSets> SyncDataProcessor::hullOf(SyncImportScope& scope, IdSets ids)
{
    IdSets hull;
    for (auto& [table, set] : ids) {
        if (!set.isEmpty()) {
            hull[table] = std::move(set);
        }
    }
    if (hull.empty()) {
        co_return hull;
    }
    const std::shared_ptr<SyncStore> store = m_ports.store;
    const QList<SyncTable> tables = order();
    for (const SyncTable& table : tables) {
        bool again = true;
        // Repeats for a table that refers to itself. Starting from a, with b under a and c under
        // b, round one adds b, round two adds c, and round three finds nothing new and ends the
        // loop.
        while (again) {
            again = false;
            for (const Reference& reference : table.references) {
                const auto parents = hull.find(reference.table);
                if (parents == hull.end() || parents->second.isEmpty()) {
                    continue;
                }
                // A copy, because the loop below may insert into the very set the values come
                // from.
                QList<QString> values(parents->second.begin(), parents->second.end());
                std::sort(values.begin(), values.end());
                const QList<QString> found = co_await store->idsWhere(&scope, table.name, reference.column, values);
                bool added = false;
                for (const QString& id : found) {
                    QSet<QString>& members = hull[table.name];
                    if (!members.contains(id)) {
                        members.insert(id);
                        added = true;
                    }
                }
                again = again || (added && reference.table == table.name);
            }
        }
    }
    std::erase_if(hull, [](const auto& entry) { return entry.second.isEmpty(); });
    co_return hull;
}

// Drops the outbox entries of records in the hull and leaves a notice for each record. A record
// with several entries counts once: three edits of one row add 1 to the tally.
QCoro::Task<void> SyncDataProcessor::discardOpenWork(SyncImportScope& scope, const IdSets& hull,
                                                     const QList<OutboxEntry>& entries, DeviceCounts& tally)
{
    const Ports ports = m_ports;
    QList<QString> tables;
    std::map<QString, QList<QString>> records;
    QSet<RecordRef> seen;
    for (const OutboxEntry& entry : entries) {
        const RecordRef record{entry.recordId, entry.tableName};
        if (!holds(hull, entry.tableName, entry.recordId) || seen.contains(record)) {
            continue;
        }
        seen.insert(record);
        if (!records.contains(entry.tableName)) {
            tables.append(entry.tableName);
        }
        records[entry.tableName].append(entry.recordId);
    }
    qsizetype total = 0;
    for (const QString& table : std::as_const(tables)) {
        const QList<QString> ids = records.at(table);
        co_await ports.outbox->discardFor(scope, table, ids);
        addCount(tally, DeviceCounterEvent::discardedOpenWork, table, ids.size());
        QList<RecordRef> discarded;
        for (const QString& id : ids) {
            discarded.append({id, table});
        }
        co_await ports.notices->remember(scope, SyncNoticeKind::discarded, discarded);
        total += ids.size();
    }
    if (total > 0) {
        AppLogger::warn(
            QString::number(total)
                + QStringLiteral(
                    " offene Änderung(en) verworfen: Ihr Elternteil wurde auf einem anderen Gerät gelöscht."),
            LogArea::sync);
    }
}

// Only reads the answer. A section of the wrong kind still throws, because the try covers just the
// clocks of a single row.
std::optional<QString> SyncDataProcessor::highestClockIn(const SyncRecordJson& response) const
{
    QList<QString> clocks;
    for (const SyncTable& table : syncContract()) {
        const SyncRecordJson* section = sectionOf(response, table.name.toStdString());
        if (!section) {
            continue;
        }
        for (const SyncRecordJson& entry : *section) {
            if (!entry.is_object()) {
                continue;
            }
            try {
                // clocksOf throws before anything is appended, so a malformed row contributes none
                // of its clocks, not even the readable ones.
                if (const auto fieldClocks = clocksOf(entry)) {
                    for (const auto& [column, clock] : *fieldClocks) {
                        clocks.append(clock);
                    }
                }
            } catch (const FormatException&) {
                // A malformed row becomes a debt when the page is applied.
            }
        }
    }
    for (const auto& [table, list] : tombstonesIn(response).byTable) {
        for (const Tombstone& tombstone : list) {
            clocks.append(tombstone.hlc);
        }
    }
    return newestClock(clocks);
}

// Has to see each page of a full pull: a row from a page left out would look absent to complete
// and could be dropped.
void SyncDataProcessor::see(const SyncRecordJson& response, RebuildSight& sight) const
{
    for (const SyncTable& table : syncContract()) {
        const SyncRecordJson* section = sectionOf(response, table.name.toStdString());
        if (!section) {
            continue;
        }
        // An empty section counts as listed, so complete may drop every starting row of that
        // table.
        sight.seenTables.insert(table.name);
        for (const SyncRecordJson& entry : *section) {
            if (const auto id = entryIdOf(table, entry)) {
                sight.seenIds[table.name].insert(*id);
            } else {
                sight.unidentifiedTables.insert(table.name);
            }
        }
    }
}

// Runs complete in an import scope and returns what it left in the shared result. If complete
// stops early, the default comes back, with completed false.
QCoro::Task<RebuildCompletion> SyncDataProcessor::completeRebuild(std::map<QString, QSet<QString>> startIds,
                                                                  RebuildCause cause, QString finalWatermark,
                                                                  RebuildSight sight,
                                                                  std::optional<QString> startWatermark,
                                                                  std::shared_ptr<SyncWatermarks> watermarks)
{
    const std::shared_ptr<SyncDataProcessor> self = shared_from_this();
    const auto result = std::make_shared<RebuildCompletion>();
    std::function<QCoro::Task<void>(SyncImportScope&)> apply =
        [self, result, startIds = std::move(startIds), cause, finalWatermark = std::move(finalWatermark),
         sight = std::move(sight), startWatermark = std::move(startWatermark),
         watermarks = std::move(watermarks)](SyncImportScope& scope) {
            return self->complete(scope, startIds, cause, finalWatermark, sight, startWatermark, watermarks, result);
        };
    auto importing = m_ports.writeScope->runImport(std::move(apply), {});
    co_await importing;
    const RebuildCompletion completion = *result;
    co_return completion;
}

QCoro::Task<void> SyncDataProcessor::complete(SyncImportScope& scope, std::map<QString, QSet<QString>> startIds,
                                              RebuildCause cause, QString finalWatermark, RebuildSight sight,
                                              std::optional<QString> startWatermark,
                                              std::shared_ptr<SyncWatermarks> watermarks,
                                              std::shared_ptr<RebuildCompletion> result)
{
    const Ports ports = m_ports;
    // Comes first because everything after it depends on the replacement: if it does not take
    // place, nothing is dropped, counted or settled.
    const bool replaced = co_await watermarks->replaceServerSync(&scope, startWatermark, finalWatermark);
    if (!replaced) {
        co_return;
    }
    const std::map<QString, QSet<QString>> current = co_await ports.store->allIds(&scope);
    const QList<OutboxEntry> entries = co_await ports.outbox->allEntries(&scope);
    const OpenFields open = openFieldsByRecord(entries, kSyncTableByName());
    // Absence from the sight means something only if the table's section was delivered and all of
    // its entries had ids.
    const auto fullyListed = [&sight](const QString& table) {
        return sight.seenTables.contains(table) && !sight.unidentifiedTables.contains(table);
    };

    IdSets drop;
    // After a replayed restore, a row missing from the pull is no reason to drop it, so drop stays
    // empty.
    if (cause != RebuildCause::afterHeal) {
        for (const SyncTable& table : syncContract()) {
            const auto start = startIds.find(table.name);
            // Rows added during the pull are not among startIds and are therefore not chosen.
            if (!fullyListed(table.name) || start == startIds.end()) {
                continue;
            }
            for (const QString& id : start->second) {
                // With a, b and c at the start and still stored, a delivered and c edited here,
                // only b is chosen.
                if (holds(current, table.name, id) && !holds(sight.seenIds, table.name, id)
                    && !hasOpenWork(open, table.name, id)) {
                    drop[table.name].insert(id);
                }
            }
        }
    }
    // Only a fresh pull spares the parents of open work; otherwise open work found below a dropped
    // row is discarded with it.
    if (cause == RebuildCause::fresh) {
        co_await keepRootsWithOpenWork(scope, drop, entries);
    }

    DeviceCounts tally;
    const IdSets hull = co_await hullOf(scope, drop);
    co_await discardOpenWork(scope, hull, entries, tally);
    if (!drop.empty()) {
        co_await ports.store->deleteRows(scope, sortedLists(drop));
    }
    if (!hull.empty()) {
        // Covers the whole hull, including the dropped rows: unlike in applyDeletions there are no
        // tombstone clocks to record.
        co_await ports.clocks->clear(scope, sortedLists(hull));
    }
    // Comes before the owed rows are booked, because they belong to the hull and their new debts
    // would be settled at once.
    co_await settleInto(scope, hull, DeviceCounterEvent::settledAcknowledged, tally);

    // Delivered rows under a dropped parent went with it: ask for them again.
    QList<ImportDebt> owed;
    for (const auto& [table, ids] : sortedLists(hull)) {
        for (const QString& id : ids) {
            if (holds(sight.seenIds, table, id)) {
                owed.append({{id, table}, ParentsMissing{}});
            }
        }
    }
    co_await recordDebts(*ports.debts, scope, owed, ports.buildId, tally);

    IdSets answered;
    // Read after booking the owed rows. Those were delivered, so the test against seenIds leaves
    // them owed and picks debts for records the full pull did not list.
    const QList<BookedDebt> booked = co_await ports.debts->all(&scope);
    for (const BookedDebt& debt : booked) {
        const RecordRef& record = debt.debt.record;
        if (fullyListed(record.table) && !holds(sight.seenIds, record.table, record.id)) {
            answered[record.table].insert(record.id);
        }
    }
    co_await settleInto(scope, answered, DeviceCounterEvent::settledAcknowledged, tally);

    RebuildCompletion completion;
    completion.completed = true;
    for (const auto& [table, ids] : drop) {
        addCount(tally, DeviceCounterEvent::rebuildDropped, table, ids.size());
        // Counts the rows chosen for dropping, not the others of the hull that hang below them.
        completion.dropped += ids.size();
    }
    if (!tally.empty()) {
        co_await ports.debts->count(scope, tally);
    }
    completion.report.counts = tally;
    *result = completion;
}

// Removes from drop the records with open work and their ancestors, walking up the stored
// references level by level. If t is edited here and refers to p, p stays although the pull did
// not list it.
QCoro::Task<void> SyncDataProcessor::keepRootsWithOpenWork(SyncImportScope& scope, IdSets& drop,
                                                           const QList<OutboxEntry>& entries)
{
    if (drop.empty() || entries.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<SyncStore> store = m_ports.store;
    std::set<RecordRef> kept;
    std::map<QString, QList<QString>> frontier;
    for (const OutboxEntry& entry : entries) {
        // A record enters the frontier only when first met, which ends the walk even if references
        // form a circle.
        if (kept.insert({entry.recordId, entry.tableName}).second) {
            frontier[entry.tableName].append(entry.recordId);
        }
    }
    while (!frontier.empty()) {
        std::map<QString, QList<QString>> next;
        for (const auto& [table, ids] : frontier) {
            const SyncTable* entry = kSyncTableByName().find(table);
            if (!entry || entry->references.isEmpty()) {
                continue;
            }
            const QList<SyncRecordJson> rows = co_await store->rowsAsJson(&scope, table, ids);
            for (const SyncRecordJson& row : rows) {
                for (const Reference& reference : entry->references) {
                    const auto parent = textOf(row, reference.column);
                    if (parent && kept.insert({*parent, reference.table}).second) {
                        next[reference.table].append(*parent);
                    }
                }
            }
        }
        frontier = std::move(next);
    }
    for (const RecordRef& record : kept) {
        const auto found = drop.find(record.table);
        if (found != drop.end()) {
            found->second.remove(record.id);
        }
    }
    std::erase_if(drop, [](const auto& entry) { return entry.second.isEmpty(); });
}

// Forgets deletions recorded before the cut-off, in an import scope of its own. With now at day
// 400 the cut-off is day 35.
QCoro::Task<void> SyncDataProcessor::forgetExpiredSeenDeletions(Instant now)
{
    const std::shared_ptr<SyncClocks> clocks = m_ports.clocks;
    const Instant before = now.minus(std::chrono::duration_cast<Instant::Duration>(kSeenDeletionLifetime));
    std::function<QCoro::Task<void>(SyncImportScope&)> apply = [clocks, before](SyncImportScope& scope) {
        return clocks->forgetSeenDeletions(scope, before);
    };
    auto importing = m_ports.writeScope->runImport(std::move(apply), {});
    co_await importing;
}

}  // namespace sorvantik
