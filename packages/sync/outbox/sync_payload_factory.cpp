/*
 * Builds the request bodies of a synchronisation round from the outbox, the rows in the store, the
 * field clocks and the booked debts. A normal payload groups the due outbox rows by record, turns
 * each group into one mutation, orders the mutations so that references hold, and fills the body
 * up to a byte budget. What cannot be read or is too large on its own is rejected locally through
 * the outbox. A replay instead walks table after table, resuming from a position, and sends stored
 * rows and deletions with the clocks they already have.
 */
#include "packages/sync/outbox/sync_payload_factory.h"

#include "packages/crypto/primitives/secure_random.h"
#include "packages/observability/app_logger.h"
#include "packages/sync/clock/clock_not_aligned.h"
#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "packages/sync/sync_condition.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/sync_envelope_version.h"
#include "packages/sync/sync_field_crypto.h"
#include "packages/sync/table_order.h"

#include <algorithm>
#include <tuple>

namespace sorvantik {

namespace {

const QString kRowUnreadable = QStringLiteral("row_unreadable");
const QString kPayloadTooLarge = QStringLiteral("payload_too_large");

// The null character keeps the two parts apart: without it table "ab" with id "c" and table "a"
// with id "bc" would share the key "abc". wireGroups looks mirrors up by the same key, so both
// sides must build it here.
QString groupKey(const QString& table, const QString& recordId)
{
    return table + QChar(u'\0') + recordId;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

SyncRecordJson clocksJson(const FieldClockMap& clocks)
{
    SyncRecordJson object = SyncRecordJson::object();
    for (const auto& [column, clock] : clocks) {
        object[utf8(column)] = utf8(clock);
    }
    return object;
}

// A tick holds only time and counter; the node is the client id at the moment of sending. The same
// outbox row sent under a renewed identity therefore differs in its node alone.
QString hlcOf(const Tick& tick, const QString& clientId)
{
    return formatHlc(Instant::fromEpochMicros(tick.wallUs), tick.counter, clientId);
}

}  // namespace

// One record's entries, in outbox order.
struct SyncPayloadFactory::Group
{
    QString key;
    QString table;
    QString recordId;
    QList<OutboxEntry> entries;
    QList<QString> outboxIds() const
    {
        QList<QString> ids;
        for (const OutboxEntry& entry : entries) {
            ids.append(entry.id);
        }
        return ids;
    }
};

// A kept mutation with its place in the body order.
struct SyncPayloadFactory::Placed
{
    int phase = 0;
    // Index in the dependency order, used for writes only; deletions keep 0 and so stay in the
    // order of their groups.
    int rank = 0;
    int position = 0;
    // Points into the caller's group list, which must outlive this entry and must not be changed
    // meanwhile.
    const Group* group = nullptr;
    SyncRecordJson mutation;
};

SyncPayloadFactory::SyncPayloadFactory(Parts parts)
    : m_parts(std::move(parts))
    , m_dependencyOrder(topologicalOrder())
{
    for (const SyncTable& table : syncContract()) {
        for (const Reference& reference : table.references) {
            // A table that refers only to itself does not count as referenced, so its deletions
            // still go in the first phase.
            if (reference.table != table.name) {
                m_referenced.insert(reference.table);
            }
        }
    }
}

// Gives 32 hex digits. Replay mutations need such an id because no outbox row stands behind them.
QString SyncPayloadFactory::randomId()
{
    return QString::fromLatin1(secureRandomBytes(16).toHex());
}

QCoro::Task<SyncPayloadResult> SyncPayloadFactory::preparePayload(QSet<RecordRef> asked, int64_t budget,
                                                                  std::optional<QString> cursor, bool pullOnly,
                                                                  std::optional<QString> watermark)
{
    // Holds the factory alive while the coroutine is suspended, even if the caller lets go of it.
    const auto self = shared_from_this();
    const Instant now = m_parts.clock->now();
    const QList<OutboxEntry> due = co_await m_parts.outbox->dueEntries(kDueLimit, now);
    const RefetchMap refetchMap = co_await dueDebts(asked);
    const DeviceCounts debtCounts = co_await m_parts.debts->pendingCounts(kDebtCountLimit);
    const int64_t acknowledged = co_await m_parts.conflictAck->acknowledged();

    SyncPayloadResult result;
    result.debtCounts = debtCounts;
    for (const auto& [table, ids] : refetchMap) {
        for (const QString& id : ids) {
            result.refetch.append(RecordRef{id, table});
        }
    }
    auto asking = mayPush(pullOnly, due);
    if (!co_await asking) {
        // A request that may not push still carries the cursor, the acknowledgement, the debt
        // counts and the refetch list. Since outboxIds stays empty, the due rows are not reported
        // as sent, and morePending tells that they still wait.
        result.envelope = envelope(watermark, cursor, SyncRecordJson::array(), acknowledged, debtCounts, refetchMap);
        result.morePending = !due.isEmpty();
        co_return result;
    }

    const std::map<QString, FieldClockMap> mirrors = co_await mirrorPerRow(due);
    // A read that filled the limit may have left rows behind. Exactly as many rows as the limit
    // also sets this, which costs at most a further round.
    result.morePending = due.size() == kDueLimit;
    // The placed mutations keep pointers into this list, so it stays constant and in this frame
    // until the budget has been filled.
    const QList<Group> groups = groupsOf(due);
    auto wiring = wireGroups(groups, mirrors, due, now);
    QList<Placed> placed = co_await wiring;
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.phase, a.rank, a.position) < std::tie(b.phase, b.rank, b.position);
    });
    SyncRecordJson mutations = SyncRecordJson::array();
    const std::map<QString, QList<QString>> tooLarge = fitIntoBudget(placed, budget, mutations, result);
    // Rejecting comes after the budget pass, so the strikes fall only on mutations that this pass
    // actually looked at. Those behind the point where the body was full are left alone.
    if (!tooLarge.empty()) {
        auto rejecting = rejectTooLarge(tooLarge, budget, now);
        co_await rejecting;
    }
    result.envelope = envelope(watermark, cursor, std::move(mutations), acknowledged, debtCounts, refetchMap);
    co_return result;
}

// Nothing is pushed in a pull-only request, nor while the clock has not learned the server's time.
QCoro::Task<bool> SyncPayloadFactory::mayPush(bool pullOnly, const QList<OutboxEntry>& due)
{
    bool aligned = true;
    // The clock is asked only when there is something to push. With no due rows the answer is
    // true, and the normal path then builds an envelope with an empty mutation list. Exceptions
    // other than ClockNotAligned go on to the caller.
    if (!pullOnly && !due.isEmpty()) {
        try {
            co_await m_parts.clock->requireAligned();
        } catch (const ClockNotAligned&) {
            aligned = false;
        }
    }
    co_return !pullOnly && aligned;
}

// The entries grouped by record, in the order each record first appears.
QList<SyncPayloadFactory::Group> SyncPayloadFactory::groupsOf(const QList<OutboxEntry>& due)
{
    QList<Group> groups;
    // Record key to index in `groups`. The list alone could not be searched cheaply, and the hash
    // alone would lose the order of first appearance.
    QHash<QString, qsizetype> groupIndex;
    for (const OutboxEntry& entry : due) {
        const QString key = groupKey(entry.tableName, entry.recordId);
        auto found = groupIndex.find(key);
        if (found == groupIndex.end()) {
            found = groupIndex.insert(key, groups.size());
            groups.append(Group{key, entry.tableName, entry.recordId, {}});
        }
        // Entries keep the order of the outbox, which wireMutation relies on when it takes the
        // last entry as the representative of the group.
        groups[*found].entries.append(entry);
    }
    return groups;
}

// Each group's mutation with its place in the body; the groups whose row could not be read are
// filed under "row_unreadable".
QCoro::Task<QList<SyncPayloadFactory::Placed>>
SyncPayloadFactory::wireGroups(const QList<Group>& groups, const std::map<QString, FieldClockMap>& mirrors,
                               const QList<OutboxEntry>& due, Instant now)
{
    RowsRead rows = co_await readRows(due);
    QList<Placed> placed;
    std::map<QString, QList<QString>> unreadable;
    QList<std::pair<const Group*, std::exception_ptr>> unreadableGroups;
    for (qsizetype position = 0; position < groups.size(); ++position) {
        const Group& group = groups.at(position);
        // A record without stored clocks keeps an empty mirror, which becomes an empty "base" on
        // the wire.
        FieldClockMap mirror;
        if (const auto found = mirrors.find(group.key); found != mirrors.end()) {
            mirror = found->second;
        }
        const Wire wire =
            co_await wireMutation(group.entries, mirror, takeReadAhead(rows, group.table, group.recordId));
        if (const auto* failed = std::get_if<Unreadable>(&wire)) {
            // The last entry's id is also the id wireMutation gives the mutation, so local
            // rejections are keyed the same way as sent mutations.
            unreadable[group.entries.last().id] = group.outboxIds();
            unreadableGroups.append({&group, failed->error});
            continue;
        }
        // The position is the index in `groups`. Unreadable groups leave gaps, which do no harm
        // because the sort only compares positions.
        placed.append(place(group, std::get<OnWire>(wire).mutation, int(position)));
    }
    if (!unreadable.empty()) {
        auto rejecting = rejectUnreadable(unreadable, unreadableGroups, now);
        co_await rejecting;
    }
    co_return placed;
}

// Deletions of referenced rows go last, other deletions first, and the writes between them parents
// first.
SyncPayloadFactory::Placed SyncPayloadFactory::place(const Group& group, SyncRecordJson mutation, int position) const
{
    Placed entry;
    entry.mutation = std::move(mutation);
    entry.group = &group;
    entry.position = position;
    const bool isDelete = entry.mutation["operation_type"] == "DELETE";
    if (isDelete) {
        entry.phase = m_referenced.contains(group.table) ? 2 : 0;
    } else {
        entry.phase = 1;
        // A table that is not in the order gets the length of the list as its rank, so its write
        // goes after the writes of all ordered tables.
        const auto at = std::find_if(m_dependencyOrder.cbegin(), m_dependencyOrder.cend(),
                                     [&](const SyncTable& table) { return table.name == group.table; });
        entry.rank = int(at - m_dependencyOrder.cbegin());
    }
    return entry;
}

QCoro::Task<void> SyncPayloadFactory::rejectUnreadable(std::map<QString, QList<QString>> unreadable,
                                                       QList<std::pair<const Group*, std::exception_ptr>> groups,
                                                       Instant now)
{
    const QList<QuarantinedMutation> quarantined = co_await rejectLocally(unreadable, kRowUnreadable, now);
    // A row on its first or second strike is not reported here; it simply comes due again later.
    if (quarantined.isEmpty()) {
        co_return;
    }
    const QString message = QStringLiteral("Push: ") + QString::number(quarantined.size())
                            + QStringLiteral(" Mutation(en) liessen ihre Zeile dreimal nicht lesen und liegen "
                                             "jetzt in der Quarantäne.");
    // One log entry covers all quarantined rows, but it can carry only one error and one table:
    // those of the last group that matches a quarantined record. If none matches, the plain
    // condition is logged instead.
    const std::pair<const Group*, std::exception_ptr>* last = nullptr;
    for (const auto& candidate : groups) {
        const bool matched = std::any_of(quarantined.cbegin(), quarantined.cend(), [&](const auto& row) {
            return row.table == candidate.first->table && row.recordId == candidate.first->recordId;
        });
        if (matched) {
            last = &candidate;
        }
    }
    if (last) {
        AppLogger::error(message, LogArea::sync, last->second, std::nullopt, Diagnostic::syncPush(last->first->table));
    } else {
        AppLogger::condition(toCondition(SyncCondition::unreadableRowsQuarantined), message, LogArea::sync);
    }
}

// Takes the placed mutations in order while they fit into the budget; a mutation larger than the
// whole budget is left out, and its outbox rows returned by mutation id.
std::map<QString, QList<QString>> SyncPayloadFactory::fitIntoBudget(const QList<Placed>& placed, int64_t budget,
                                                                    SyncRecordJson& mutations,
                                                                    SyncPayloadResult& result)
{
    std::map<QString, QList<QString>> tooLarge;
    int64_t used = 0;
    for (const Placed& entry : placed) {
        const QString mutationId = QString::fromStdString(entry.mutation["id"].get<std::string>());
        const auto size = int64_t(entry.mutation.dump().size());
        // With a budget of 100 and sizes 60, 120 and 50, the first is taken, the second goes to
        // tooLarge without using any budget, and the third would make 110, so the pass ends with
        // morePending set.
        if (size > budget) {
            tooLarge[mutationId] = entry.group->outboxIds();
            continue;
        }
        if (used + size > budget) {
            result.morePending = true;
            // Stopping, rather than looking for a smaller mutation further on, keeps the order: a
            // child row must not travel while its parent waits for the next body.
            break;
        }
        used += size;
        mutations.push_back(entry.mutation);
        const QList<QString> ids = entry.group->outboxIds();
        result.outboxIds.append(ids);
        // The flat list holds everything sent; this map leads from a mutation id in the server's
        // answer back to the outbox rows merged into it.
        result.outboxIdsByMutation[mutationId] = ids;
    }
    return tooLarge;
}

QCoro::Task<void> SyncPayloadFactory::rejectTooLarge(std::map<QString, QList<QString>> tooLarge, int64_t budget,
                                                     Instant now)
{
    AppLogger::condition(toCondition(SyncCondition::mutationExceedsBudget),
                         QStringLiteral("Push: ") + QString::number(tooLarge.size())
                             + QStringLiteral(" Mutation(en) passen allein nicht ins Budget (")
                             + QString::number(budget) + QStringLiteral(" Bytes) und gehen in die Leiter."),
                         LogArea::sync);
    auto rejecting = rejectLocally(std::move(tooLarge), kPayloadTooLarge, now);
    co_await rejecting;
}

// Uses the same selection as preparePayload, so a true result means that a payload prepared with
// the same records asked and unchanged data would have something to refetch.
QCoro::Task<bool> SyncPayloadFactory::hasDueDebts(QSet<RecordRef> asked)
{
    const auto self = shared_from_this();
    const RefetchMap due = co_await dueDebts(std::move(asked));
    co_return !due.isEmpty();
}

QCoro::Task<ReplayBatch> SyncPayloadFactory::prepareReplay(int64_t budget, ReplayPosition position, QString watermark)
{
    const auto self = shared_from_this();
    const QList<ReplayStep> steps = replaySteps(m_dependencyOrder);
    auto reading = m_parts.outbox->allEntries(nullptr);
    const QList<OutboxEntry> entries = co_await reading;
    // All outbox entries count here, not just the due ones, because failed and quarantined rows
    // also hold edits that the replay has to take into account.
    const OpenFields open = openFieldsByRecord(entries, kSyncTableByName());

    ReplayBatch batch;
    SyncRecordJson mutations = SyncRecordJson::array();
    int64_t used = 0;
    bool full = false;
    // Each turn handles one page of one step. The position moves with every id dealt with, so a
    // table larger than a page is read over several turns, and a table is finished only when a
    // page comes back empty.
    while (!full && position.step < int(steps.size())) {
        const ReplayStep& step = steps.at(position.step);
        const QString& table = step.table.name;
        auto paging = m_parts.clocks->page(table, position.after);
        const ClocksById page = co_await paging;
        QList<QString> ids;
        for (const auto& entry : page) {
            ids.append(entry.first);
        }
        // Rows that have no clocks appear only in the store, so the upsert phase adds the store's
        // ids. The other phase looks at records with clocks alone.
        if (step.phase == ReplayPhase::upserts) {
            auto listing = m_parts.store->idsAfter(table, position.after, kReplayLimit);
            const QList<QString> stored = co_await listing;
            ids.append(stored);
        }
        // Both sources are merged, freed of duplicates and cut to the smallest ids. Ids cut off
        // here lie behind position.after and are read again on the next turn; without the sort the
        // cut could drop an id that the position then passes over.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        if (ids.size() > kReplayLimit) {
            ids.resize(kReplayLimit);
        }
        if (ids.isEmpty()) {
            position = ReplayPosition{position.step + 1, std::nullopt};
            continue;
        }

        std::map<QString, SyncRecordJson> rows;
        auto fetching = m_parts.store->rowsAsJson(nullptr, table, ids);
        QList<SyncRecordJson> fetched = co_await fetching;
        for (SyncRecordJson& row : fetched) {
            const auto key = row.find(utf8(step.table.primaryKey));
            if (key != row.end() && key->is_string()) {
                // The id is read before the row moves: the assignment's right side goes first.
                const QString id = QString::fromStdString(key->get<std::string>());
                rows[id] = std::move(row);
            }
        }
        const auto openOfTable = open.find(table);
        for (const QString& id : ids) {
            const auto clocks = page.find(id);
            const auto row = rows.find(id);
            // None means that the record has no row in the store, which is different from a row
            // that has only meta columns and gives an empty list.
            std::optional<QStringList> columns;
            if (row != rows.end()) {
                columns.emplace();
                for (const auto& item : row->second.items()) {
                    const QString column = QString::fromStdString(item.key());
                    if (!metaColumns().contains(column)) {
                        columns->append(column);
                    }
                }
            }
            // A flag of its own is needed because openFields is none in two cases: no open edits
            // at all, and open edits covering the whole row.
            bool hasOpenWork = false;
            std::optional<ColumnSet> openFields;
            if (openOfTable != open.end()) {
                if (const auto record = openOfTable->second.find(id); record != openOfTable->second.end()) {
                    hasOpenWork = true;
                    openFields = record->second;
                }
            }
            const std::optional<ReplayItem> item = replayItem(clocks == page.end() ? FieldClockMap() : clocks->second,
                                                              hasOpenWork, openFields, step.phase, columns, step.table);
            if (!item) {
                // Skipped records must move the position too, or the next page would return the
                // same ids and the loop would not end.
                position.after = id;
                continue;
            }
            SyncRecordJson mutation = replayWire(table, id, *item, row == rows.end() ? SyncRecordJson() : row->second);
            const auto size = int64_t(mutation.dump().size());
            if (size > budget) {
                // A record too large for any batch is handed back in `requeue` and passed over;
                // unlike in a normal push it gets no strike here.
                batch.requeue.append(RecordRef{id, table});
                position.after = id;
                continue;
            }
            // The position still names the previous record, so the one that did not fit is read
            // again and opens the next batch. Its size is at most the budget, so an empty batch
            // has room for it.
            if (int(mutations.size()) >= kReplayLimit || used + size > budget) {
                full = true;
                break;
            }
            used += size;
            batch.recordsByMutation[QString::fromStdString(mutation["id"].get<std::string>())] = RecordRef{id, table};
            mutations.push_back(std::move(mutation));
            position.after = id;
        }
    }
    // An unset `next` tells the caller that all steps have been worked through.
    if (full) {
        batch.next = position;
    }
    batch.envelope = envelope(watermark, std::nullopt, std::move(mutations), 0, {}, {}, true);
    co_return batch;
}

SyncRecordJson SyncPayloadFactory::replayWire(const QString& table, const QString& recordId, const ReplayItem& item,
                                              SyncRecordJson row) const
{
    SyncRecordJson mutation = SyncRecordJson::object();
    mutation["id"] = utf8(randomId());
    mutation["table_name"] = utf8(table);
    mutation["record_id"] = utf8(recordId);
    // Fields and clocks come from the replay item and no new stamp is made. The row is used only
    // for an upsert; a deletion sends its clock without a payload.
    if (const auto* upsert = std::get_if<ReplayUpsert>(&item)) {
        mutation["operation_type"] = "UPSERT";
        mutation["payload"] = SyncFieldCrypto::encryptOutbound(table, std::move(row), *m_parts.encryption, recordId);
        mutation["fields"] = clocksJson(upsert->fields);
    } else {
        mutation["operation_type"] = "DELETE";
        mutation["clock"] = utf8(std::get<ReplayDelete>(item).clock);
    }
    mutation["base"] = SyncRecordJson::object();
    return mutation;
}

SyncRecordJson SyncPayloadFactory::envelope(const std::optional<QString>& watermark,
                                            const std::optional<QString>& cursor, SyncRecordJson mutations,
                                            int64_t conflictAck, const DeviceCounts& debtCounts,
                                            const RefetchMap& refetch, bool restoreReplay) const
{
    SyncRecordJson body = SyncRecordJson::object();
    body["client_id"] = utf8(m_parts.clock->clientId());
    body["watermark"] = watermark ? SyncRecordJson(utf8(*watermark)) : SyncRecordJson();
    body["cursor"] = cursor ? SyncRecordJson(utf8(*cursor)) : SyncRecordJson();
    body["mutations"] = std::move(mutations);
    // The version object needs a variable of its own, because items() only refers to the object
    // and must not outlive it.
    const SyncRecordJson version = localSyncEnvelopeVersion(m_parts.appVersion()).toJson();
    for (const auto& [key, value] : version.items()) {
        body[key] = value;
    }
    // Zero means that nothing has been acknowledged, so the member is left out. The replay passes
    // 0 for this reason. The members below are likewise written only when they have content,
    // whereas watermark and cursor are always present and null when not given.
    if (conflictAck > 0) {
        body["conflict_ack"] = conflictAck;
    }
    if (restoreReplay) {
        body["restore_replay"] = true;
    }
    if (!refetch.isEmpty()) {
        SyncRecordJson byTable = SyncRecordJson::object();
        for (const auto& [table, ids] : refetch) {
            SyncRecordJson list = SyncRecordJson::array();
            for (const QString& id : ids) {
                list.push_back(utf8(id));
            }
            byTable[utf8(table)] = std::move(list);
        }
        body["refetch"] = std::move(byTable);
    }
    if (!debtCounts.empty()) {
        SyncRecordJson counts = SyncRecordJson::array();
        for (const auto& [key, amount] : debtCounts) {
            SyncRecordJson count = SyncRecordJson::object();
            count["event"] = utf8(toWire(key.first));
            count["table"] = utf8(key.second);
            count["amount"] = amount;
            counts.push_back(std::move(count));
        }
        body["debt_counts"] = std::move(counts);
    }
    return body;
}

// Reads the rows of all due records with one query per table. The result knows three cases: a
// table that is absent was not read, a table without the id has no such row, and otherwise the row
// is there. takeReadAhead passes these on to wireMutation.
QCoro::Task<SyncPayloadFactory::RowsRead> SyncPayloadFactory::readRows(QList<OutboxEntry> entries)
{
    std::map<QString, QList<QString>> idsByTable;
    for (const OutboxEntry& entry : entries) {
        // Tables left out here are treated by wireMutation, which answers an unknown table before
        // it looks at the row.
        if (kSyncTableByName().contains(entry.tableName) && m_parts.store->knowsTable(entry.tableName)) {
            idsByTable[entry.tableName].append(entry.recordId);
        }
    }
    RowsRead read;
    for (auto& [table, ids] : idsByTable) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const std::string key = utf8(kSyncTableByName().find(table)->primaryKey);
        QList<SyncRecordJson> fetched;
        try {
            fetched = co_await m_parts.store->rowsAsJson(nullptr, table, ids);
        } catch (...) {
            // Read row by row instead: only a row that cannot be read is refused.
            continue;
        }
        // The entry is created even if no row came back. An empty map says that the records are
        // gone, while a missing one would only say that they were not read.
        std::map<QString, SyncRecordJson>& byId = read[table];
        for (SyncRecordJson& row : fetched) {
            const auto id = row.find(key);
            if (id != row.end() && id->is_string()) {
                const QString recordId = QString::fromStdString(id->get<std::string>());
                byId[recordId] = std::move(row);
            }
        }
    }
    co_return read;
}

// The outer none means "not read ahead, fetch it yourself"; an inner none means "read, and there
// is no such row". Mixing them up would turn a failed read into a deletion.
std::optional<std::optional<SyncRecordJson>> SyncPayloadFactory::takeReadAhead(RowsRead& rows, const QString& table,
                                                                               const QString& recordId)
{
    const auto ofTable = rows.find(table);
    if (ofTable == rows.end()) {
        return std::nullopt;
    }
    const auto row = ofTable->second.find(recordId);
    if (row == ofTable->second.end()) {
        return std::optional<SyncRecordJson>();
    }
    // The row is moved out, so a record can be taken only once. That holds because groupsOf makes
    // a single group per record.
    return std::optional<SyncRecordJson>(std::move(row->second));
}

QCoro::Task<SyncPayloadFactory::Wire>
SyncPayloadFactory::wireMutation(QList<OutboxEntry> entries, FieldClockMap mirror,
                                 std::optional<std::optional<SyncRecordJson>> read)
{
    const OutboxEntry last = entries.last();
    SyncRecordJson mutation = SyncRecordJson::object();
    mutation["id"] = utf8(last.id);
    mutation["table_name"] = utf8(last.tableName);
    mutation["record_id"] = utf8(last.recordId);

    const SyncTable* table = kSyncTableByName().find(last.tableName);
    if (!table || !m_parts.store->knowsTable(last.tableName)) {
        AppLogger::condition(toCondition(SyncCondition::unknownTable),
                             QStringLiteral("Push: Tabelle \u201E") + last.tableName
                                 + QStringLiteral("\u201C ist dem Speicher unbekannt (Vertrags-Drift). Die Mutation "
                                                  "geht OHNE Nutzlast und NICHT als Löschung auf den Draht. Der "
                                                  "Server lehnt sie ab."),
                             LogArea::sync);
        mutation["operation_type"] = "UPSERT";
        mutation["payload"] = nullptr;
        mutation["fields"] = SyncRecordJson::object();
        mutation["base"] = SyncRecordJson::object();
        co_return OnWire{std::move(mutation)};
    }

    std::optional<SyncRecordJson> row;
    try {
        if (read) {
            row = std::move(*read);
        } else {
            row = co_await m_parts.store->rowAsJson(nullptr, last.tableName, last.recordId);
        }
    } catch (...) {
        // The exception is kept as a pointer so that it can be logged again once the row reaches
        // quarantine.
        const std::exception_ptr error = std::current_exception();
        AppLogger::warn(QStringLiteral("Push: eine Zeile aus ") + last.tableName
                            + QStringLiteral(" ist nicht lesbar. Die Mutation wird NICHT als DELETE degradiert, "
                                             "sondern lokal abgelehnt."),
                        LogArea::sync, error, carriedStackTrace(error));
        co_return Unreadable{last.tableName, error};
    }

    const QString clientId = m_parts.clock->clientId();
    // The entries do not say which operation they were; a row that is no longer there is what
    // makes the mutation a deletion. It bears the newest stamp of all merged entries.
    if (!row) {
        mutation["operation_type"] = "DELETE";
        mutation["clock"] = utf8(hlcOf(newestCapture(entries), clientId));
    } else {
        // The column names have to be collected before the row is moved into the encryption below.
        QStringList columns;
        for (const auto& item : row->items()) {
            const QString column = QString::fromStdString(item.key());
            if (!metaColumns().contains(column)) {
                columns.append(column);
            }
        }
        SyncRecordJson fields = SyncRecordJson::object();
        // The payload holds the row, but "fields" names only the columns with captured changes. If
        // one unit covers columns a and b, both get the same clock text, so a merge group is
        // judged as a whole.
        for (const UpsertUnit& unit : upsertUnits(*table, entries, columns)) {
            const std::string clock = utf8(hlcOf(unit.tick, clientId));
            for (const QString& column : unit.columns) {
                fields[utf8(column)] = clock;
            }
        }
        mutation["operation_type"] = "UPSERT";
        mutation["payload"] =
            SyncFieldCrypto::encryptOutbound(last.tableName, std::move(*row), *m_parts.encryption, last.recordId);
        mutation["fields"] = std::move(fields);
    }
    mutation["base"] = clocksJson(rowMirror(mirror));
    co_return OnWire{std::move(mutation)};
}

QCoro::Task<std::map<QString, FieldClockMap>> SyncPayloadFactory::mirrorPerRow(QList<OutboxEntry> entries)
{
    std::map<QString, QList<QString>> idsByTable;
    QList<QString> tableOrder;
    for (const OutboxEntry& entry : entries) {
        auto& ids = idsByTable[entry.tableName];
        // An empty list marks the first entry of a table, so each table enters tableOrder once.
        if (ids.isEmpty()) {
            tableOrder.append(entry.tableName);
        }
        if (!ids.contains(entry.recordId)) {
            ids.append(entry.recordId);
        }
    }
    std::map<QString, FieldClockMap> mirrors;
    for (const QString& table : tableOrder) {
        if (!kSyncTableByName().contains(table) || !m_parts.store->knowsTable(table)) {
            continue;
        }
        const ClocksById clocks = co_await m_parts.clocks->clocksFor(nullptr, table, idsByTable[table]);
        for (const auto& [id, fieldClocks] : clocks) {
            mirrors[groupKey(table, id)] = fieldClocks;
        }
    }
    co_return mirrors;
}

// Chooses the booked debts worth asking for again. The first pass collects the missing parents and
// looks them up with one query per table; the second walks the tables in dependency order and
// picks due records until the shared limit is reached.
QCoro::Task<SyncPayloadFactory::RefetchMap> SyncPayloadFactory::dueDebts(QSet<RecordRef> asked)
{
    const QList<BookedDebt> booked = co_await m_parts.debts->all(nullptr);
    RefetchMap due;
    if (booked.isEmpty()) {
        co_return due;
    }

    std::map<QString, QList<QString>> parentIds;
    for (const BookedDebt& entry : booked) {
        if (const auto* missing = std::get_if<ParentsMissing>(&entry.debt.cause)) {
            for (const RecordRef& parent : missing->parents) {
                if (!parentIds[parent.table].contains(parent.id)) {
                    parentIds[parent.table].append(parent.id);
                }
            }
        }
    }
    QSet<RecordRef> present;
    for (const auto& [table, ids] : parentIds) {
        const SyncTable* spec = kSyncTableByName().find(table);
        if (!spec || !m_parts.store->knowsTable(table)) {
            // Parents in a table the store does not know never count as present, so a debt waiting
            // for them does not come due.
            continue;
        }
        const QList<QString> found = co_await m_parts.store->idsWhere(nullptr, table, spec->primaryKey, ids);
        for (const QString& id : found) {
            present.insert(RecordRef{id, table});
        }
    }

    int collected = 0;
    for (const SyncTable& table : m_dependencyOrder) {
        QList<QString> ids;
        for (const BookedDebt& entry : booked) {
            if (collected >= kRefetchLimit) {
                break;
            }
            // Records already asked for are passed over and do not use up the limit.
            if (entry.debt.record.table != table.name || asked.contains(entry.debt.record)) {
                continue;
            }
            bool isDue = false;
            if (const auto* missing = std::get_if<ParentsMissing>(&entry.debt.cause)) {
                // One absent parent is enough to hold the record back: with two parents missing
                // and one since arrived, it still waits.
                isDue = std::all_of(missing->parents.cbegin(), missing->parents.cend(),
                                    [&](const RecordRef& parent) { return present.contains(parent); });
            } else {
                // Debts of another cause wait for a different build than the one that booked them;
                // under the same build they are not asked for again.
                isDue = entry.build != m_parts.build;
            }
            if (isDue) {
                ids.append(entry.debt.record.id);
                ++collected;
            }
        }
        if (!ids.isEmpty()) {
            due.append({table.name, ids});
        }
        // The check inside the inner loop only leaves the current table; this one ends the walk
        // over the remaining tables.
        if (collected >= kRefetchLimit) {
            break;
        }
    }
    co_return due;
}

QCoro::Task<QList<QuarantinedMutation>> SyncPayloadFactory::rejectLocally(std::map<QString, QList<QString>> outboxIds,
                                                                          QString reason, Instant now)
{
    QList<std::pair<QString, QString>> reasons;
    // The reasons must be built before the map is moved away below. They follow the map, so the
    // outbox handles the mutations in ascending order of their ids, all with the same reason.
    for (const auto& entry : outboxIds) {
        reasons.append({entry.first, reason});
    }
    co_return co_await m_parts.outbox->applyRejections(std::move(outboxIds), now, std::move(reasons));
}

}  // namespace sorvantik
