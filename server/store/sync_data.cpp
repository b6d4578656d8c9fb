/*
 * Keeps each account's synchronisation state: its records as JSON text, the links to their
 * parents, its position, conflicts, device counts and snapshots. Inside a transaction put() only
 * gathers records; flush() writes them in groups, and runs before the statements of the other
 * methods and before the commit, so reads see what was put and a rollback drops the rest. Outside
 * a transaction put() writes at once. The gathered puts belong to the thread whose transaction is
 * open, which is why flush() does nothing on any other thread. lockPosition() holds its lock only
 * as long as the transaction around it, so it belongs at the start of work that hands out sequence
 * numbers, with savePosition() later in the same transaction.
 */
#include "server/store/sync_data.h"

#include "packages/core/app_error.h"
#include "packages/crypto/primitives/secure_random.h"

#include <map>
#include <utility>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// dump() throws if a string in the value is not valid UTF-8.
QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

Json valueOf(const QVariant& text)
{
    return text.isNull() ? Json() : SyncData::parsedOr(text.toString().toUtf8());
}

// The order is a contract: textOf() reads these columns by index, and snapshot() uses the list on
// both sides of its INSERT … SELECT. A column added or moved here must be changed in textOf() as
// well.
const QString kRecordColumns =
    QStringLiteral("table_name, record_id, row_json, clocks_json, deleted, deleted_hlc, seq");

}  // namespace

SyncData::SyncData(ServerStore& store)
    : m_store(store)
{
    // The callbacks hold this object's address, so it must stay where it is while the store can
    // call them.
    m_store.deferWrites([this] { flush(); },
                        [this] {
                            // Puts of a rolled back transaction must go, or the next transaction
                            // would write them as its own.
                            m_puts.clear();
                            m_putKeys.clear();
                        });
}

SyncData::~SyncData()
{
    // Takes back the callbacks that point to this object, which the store would otherwise call
    // after its end. The store must therefore outlive it.
    m_store.deferWrites({}, {});
}

QString SyncData::newEpoch()
{
    // Eight random bytes give 16 hex digits.
    return QString::fromLatin1(secureRandomBytes(8).toHex());
}

SyncPosition SyncData::lockPosition(const QString& accountId)
{
    flush();
    // The write takes the row's write lock until the transaction ends (BEGIN IMMEDIATE holds the
    // whole file on SQLite), so requests of one account run one after the other across processes.
    // seq counts on in this row, never in a sequence: numbers then follow the order of commits, and
    // a puller's watermark never passes a change that is still uncommitted.
    std::optional<SyncPosition> position;
    // Both statements below return their columns in this order.
    const auto take = [&](const StoreRow& row) {
        position = SyncPosition{row.value(0).toString(), row.value(1).toLongLong(), row.value(2).toLongLong(),
                                row.value(3).toLongLong()};
    };
    // Setting seq to itself changes no value, but it locks the row and returns it in one
    // statement. Without a row for the account, `take` is not called and position stays empty.
    m_store.forEach(QStringLiteral("UPDATE sync_accounts SET seq = seq WHERE account_id = ?"
                                   " RETURNING epoch, seq, horizon, inbox_seq"),
                    {accountId}, take);
    if (!position) {
        // The first use: the row is made with a new epoch (or, made meanwhile by another process,
        // locked as above).
        m_store.forEach(
            QStringLiteral(
                "INSERT INTO sync_accounts (account_id, epoch, seq, horizon, inbox_seq) VALUES (?, ?, 0, 0, 0)"
                " ON CONFLICT (account_id) DO UPDATE SET seq = sync_accounts.seq"
                " RETURNING epoch, seq, horizon, inbox_seq"),
            {accountId, newEpoch()}, take);
    }
    if (!position) {
        throw StateError(QStringLiteral("Server-Datenbank: Synchronisationsstand nicht lesbar"));
    }
    return *position;
}

void SyncData::savePosition(const QString& accountId, const SyncPosition& position)
{
    flush();
    // All four values are overwritten without a comparison, so they must come from a position
    // locked in this same transaction; an older one would set the counters back. For example, with
    // seq 41 locked and two records numbered 42 and 43, seq 43 is saved.
    m_store.execute(QStringLiteral("INSERT INTO sync_accounts (account_id, epoch, seq, horizon, inbox_seq)"
                                   " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id) DO UPDATE SET"
                                   " epoch = excluded.epoch, seq = excluded.seq, horizon = excluded.horizon,"
                                   " inbox_seq = excluded.inbox_seq"),
                    {accountId, position.epoch, position.seq, position.horizon, position.inboxSeq});
}

Json SyncData::parsedOr(const QByteArray& text)
{
    // Only null bytes mean JSON null. Empty text that is not null fails to parse and becomes an
    // empty JSON string below.
    if (text.isNull()) {
        return Json();
    }
    // The last argument turns exceptions off, so bad text gives a discarded value. The text itself
    // is then kept as a JSON string: the bytes {"a": come back as a string of five characters.
    Json parsed = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json(text.toStdString()) : parsed;
}

StoredRecord StoredText::parsed() const
{
    // Parsing is put off until here, so callers that only pass the stored text on never pay for
    // it.
    return StoredRecord{table, id, SyncData::parsedOr(row), SyncData::parsedOr(clocks), deleted, deletedHlc, seq};
}

StoredText SyncData::textOf(const StoreRow& query)
{
    // The two JSON columns stay UTF-8 bytes, and a NULL row_json stays null, which parsed() turns
    // into JSON null. A NULL deleted_hlc becomes an empty string.
    return StoredText{query.value(0).toString(),
                      query.value(1).toString(),
                      query.utf8(2),
                      query.utf8(3),
                      query.value(4).toInt() != 0,
                      query.value(5).toString(),
                      query.value(6).toLongLong()};
}

std::optional<StoredRecord> SyncData::record(const QString& accountId, const QString& table, const QString& id) const
{
    const auto text = recordText(accountId, table, id);
    return text ? std::optional<StoredRecord>(text->parsed()) : std::nullopt;
}

std::optional<StoredText> SyncData::recordText(const QString& accountId, const QString& table, const QString& id) const
{
    // Without this, a record put earlier in the same transaction would be missed or read in its
    // old state.
    flush();
    std::optional<StoredText> record;
    m_store.forEach(
        QStringLiteral("SELECT ") + kRecordColumns
            + QStringLiteral(" FROM sync_records WHERE account_id = ? AND table_name = ? AND record_id = ?"),
        {accountId, table, id}, [&](const StoreRow& query) { record = textOf(query); });
    return record;
}

std::vector<StoredText> SyncData::records(const QString& accountId, const QString& table, const QStringList& ids) const
{
    flush();
    std::vector<StoredText> found;
    // Ids without a record are simply absent and the rows come in no promised order, so match the
    // results by id and not by position.
    m_store.forEachIn(
        QStringLiteral("SELECT ") + kRecordColumns
            + QStringLiteral(" FROM sync_records WHERE account_id = ? AND table_name = ? AND record_id IN "),
        {accountId, table}, ids, [&](const StoreRow& query) { found.push_back(textOf(query)); });
    return found;
}

void SyncData::put(const QString& accountId, const StoredRecord& record, const std::vector<RecordLink>& parents,
                   bool fresh)
{
    // A null row becomes null bytes, which write() stores as NULL. Null clocks become an empty
    // object instead, so the clocks column gets JSON text either way.
    put(accountId,
        StoredText{record.table, record.id,
                   record.row.is_null() ? QByteArray() : QByteArray::fromStdString(record.row.dump()),
                   QByteArray::fromStdString(record.clocks.is_null() ? "{}" : record.clocks.dump()), record.deleted,
                   record.deletedHlc, record.seq},
        parents, fresh);
}

void SyncData::put(const QString& accountId, const StoredText& record, const std::vector<RecordLink>& parents,
                   bool fresh)
{
    // Outside a transaction no commit would come to flush a gathered put, so it is written now.
    if (!m_store.inTransaction()) {
        write({Put{accountId, record, parents, fresh}});
        return;
    }
    // The zero characters keep the parts apart: table "ab" with id "c" and table "a" with id "bc"
    // would otherwise both give "abc".
    const QString key = accountId + QChar(0) + record.table + QChar(0) + record.id;
    // A record may occur only once per batch: PostgreSQL refuses an upsert that meets the same row
    // twice, and the links of both puts would be inserted. Flushing first writes the older put, so
    // the newer one replaces it. The key is added afterwards because flush() empties the set.
    if (m_putKeys.contains(key)) {
        flush();
    }
    m_putKeys.insert(key);
    m_puts.push_back(Put{accountId, record, parents, fresh});
}

// The transaction is tested before the list, so a thread that does not own the transaction never
// looks at a list another thread may be filling.
void SyncData::flush() const
{
    // Another thread's reads find the transaction not theirs and leave the puts alone.
    if (!m_store.inTransaction() || m_puts.empty()) {
        return;
    }
    // The list is emptied before the writing starts, so puts whose write throws are not tried
    // again by a later flush.
    const std::vector<Put> puts = std::exchange(m_puts, {});
    m_putKeys.clear();
    write(puts);
}

// Expects no record twice in `puts`; put() sees to that.
void SyncData::write(const std::vector<Put>& puts) const
{
    // Records, then the links of the records stored before, then the new links: each step over
    // every record, as the records' own statements one after the other would leave them.
    std::vector<QVariantList> rows;
    rows.reserve(puts.size());
    for (const Put& put : puts) {
        const StoredText& record = put.record;
        // The values follow the column order of the insert below. A live record gets a NULL
        // deleted_hlc, whatever its field holds, and the flag is bound as 0 or 1, the form the
        // queries compare with.
        rows.push_back({put.accountId, record.table, record.id,
                        record.row.isNull() ? ServerStore::text(std::nullopt) : m_store.utf8Text(record.row),
                        m_store.utf8Text(record.clocks), int(record.deleted),
                        ServerStore::text(record.deleted ? std::optional<QString>(record.deletedHlc) : std::nullopt),
                        record.seq});
    }
    // The text repeats one group of eight placeholders per record: for n = 2 it has 16, filled by
    // two entries of `rows`. On a conflict every column outside the key takes the new value, so a
    // stored record is replaced whole, its seq included.
    m_store.executeGrouped(
        [](qsizetype n) {
            return QStringLiteral("INSERT INTO sync_records (account_id, table_name, record_id, row_json, clocks_json,"
                                  " deleted, deleted_hlc, seq) VALUES ")
                   + QStringList(n, QStringLiteral("(?, ?, ?, CAST(? AS TEXT), CAST(? AS TEXT), ?, ?, ?)"))
                         .join(QStringLiteral(", "))
                   + QStringLiteral(" ON CONFLICT (account_id, table_name, record_id) DO UPDATE SET"
                                    " row_json = excluded.row_json, clocks_json = excluded.clocks_json,"
                                    " deleted = excluded.deleted, deleted_hlc = excluded.deleted_hlc,"
                                    " seq = excluded.seq");
        },
        {}, rows);

    // Grouped by account and table because the delete binds those two once per statement and only
    // the ids vary.
    std::map<std::pair<QString, QString>, std::vector<QVariantList>> stale;
    std::vector<QVariantList> links;
    for (const Put& put : puts) {
        // `fresh` is the caller's word that no links of this record are stored, which saves the
        // delete. If it were wrong, the old links would stay beside the new ones.
        if (!put.fresh) {
            stale[{put.accountId, put.record.table}].push_back({put.record.id});
        }
        // A deleted record gets no links, though its old ones are still removed. liveChildren()
        // relies on this, as it reads the links alone.
        if (!put.record.deleted) {
            for (const RecordLink& parent : put.parents) {
                links.push_back({put.accountId, put.record.table, put.record.id, parent.table, parent.id});
            }
        }
    }
    // The deletes must come before the inserts, or they would take the new links too. A record
    // moved from parent A to parent B first loses its link to A, then gains the one to B.
    for (const auto& [owner, ids] : stale) {
        m_store.executeGrouped(
            [](qsizetype n) {
                return QStringLiteral(
                           "DELETE FROM sync_links WHERE account_id = ? AND table_name = ? AND record_id IN (")
                       + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
            },
            {owner.first, owner.second}, ids);
    }
    m_store.executeGrouped(
        [](qsizetype n) {
            return QStringLiteral("INSERT INTO sync_links (account_id, table_name, record_id, parent_table, parent_id)"
                                  " VALUES ")
                   + QStringList(n, QStringLiteral("(?, ?, ?, ?, ?)")).join(QStringLiteral(", "));
        },
        {}, links);
}

std::vector<RecordLink> SyncData::liveChildren(const QString& accountId, const QString& table, const QString& id) const
{
    flush();
    std::vector<RecordLink> children;
    // The deleted flag is not looked up: a record written as deleted has left no links to find.
    for (const auto& row :
         m_store.select(QStringLiteral("SELECT table_name, record_id FROM sync_links WHERE account_id = ?"
                                       " AND parent_table = ? AND parent_id = ? ORDER BY table_name, record_id"),
                        {accountId, table, id})) {
        children.push_back(RecordLink{row.value(QStringLiteral("table_name")).toString(),
                                      row.value(QStringLiteral("record_id")).toString()});
    }
    return children;
}

std::vector<StoredText> SyncData::after(const QString& accountId, qint64 seq, int limit) const
{
    flush();
    std::vector<StoredText> records;
    // The bound is exclusive, so the last seq of one page is the start of the next. With records
    // 11, 14 and 15, a call after 10 with limit 2 gives 11 and 14, and a call after 14 gives 15. A
    // record written again has only its newest seq and so appears once, at its latest place.
    m_store.forEach(QStringLiteral("SELECT ") + kRecordColumns
                        + QStringLiteral(" FROM sync_records WHERE account_id = ? AND seq > ? ORDER BY seq LIMIT ?"),
                    {accountId, seq, limit}, [&](const StoreRow& query) { records.push_back(textOf(query)); });
    return records;
}

std::vector<StoredRecord> SyncData::all(const QString& accountId, const std::optional<QString>& table,
                                        const std::optional<bool>& deleted) const
{
    flush();
    QString sql =
        QStringLiteral("SELECT ") + kRecordColumns + QStringLiteral(" FROM sync_records WHERE account_id = ?");
    // Each condition appends its value together with its placeholder, which keeps the two in the
    // same order.
    QVariantList binds{accountId};
    if (table) {
        sql += QStringLiteral(" AND table_name = ?");
        binds.append(*table);
    }
    // An empty optional gives live and deleted records alike; false gives only the live ones, true
    // only the deleted.
    if (deleted) {
        sql += QStringLiteral(" AND deleted = ?");
        binds.append(int(*deleted));
    }
    std::vector<StoredRecord> records;
    m_store.forEach(sql + QStringLiteral(" ORDER BY seq"), binds,
                    [&](const StoreRow& query) { records.push_back(textOf(query).parsed()); });
    return records;
}

void SyncData::purgeTombstones(const QString& accountId, qint64 seq)
{
    flush();
    // The record numbered exactly seq goes too. Copies in snapshots are kept in a table of their
    // own and stay.
    m_store.execute(QStringLiteral("DELETE FROM sync_records WHERE account_id = ? AND deleted = 1 AND seq <= ?"),
                    {accountId, seq});
}

void SyncData::addConflict(const QString& accountId, const QString& clientId, qint64 seq, const Json& entry)
{
    flush();
    // seq is stored beside the entry's text because the order of conflicts() and the limit of
    // acknowledge() go by the column.
    m_store.execute(QStringLiteral("INSERT INTO sync_conflicts (account_id, client_id, seq, entry_json)"
                                   " VALUES (?, ?, ?, ?)"),
                    {accountId, clientId, seq, jsonText(entry)});
}

bool SyncData::hasConflict(const QString& accountId, const QString& clientId, const Json& entry) const
{
    flush();
    // The same conflict met again may carry another seq, so it is left out on both sides, on
    // copies. The entry must be a JSON object, as erasing by key throws on other types. Ordered
    // JSON compares keys in their order too: the same members in another order count as a
    // different entry.
    Json withoutSeq = entry;
    withoutSeq.erase("seq");
    for (const Json& stored : conflicts(accountId, clientId)) {
        Json other = stored;
        other.erase("seq");
        if (other == withoutSeq) {
            return true;
        }
    }
    return false;
}

std::vector<Json> SyncData::conflicts(const QString& accountId, const std::optional<QString>& clientId) const
{
    flush();
    QString sql = QStringLiteral("SELECT client_id, entry_json FROM sync_conflicts WHERE account_id = ?");
    QVariantList binds{accountId};
    // Without a client, the conflicts of all the account's devices are given, in one order by seq.
    if (clientId) {
        sql += QStringLiteral(" AND client_id = ?");
        binds.append(*clientId);
    }
    std::vector<Json> entries;
    for (const auto& row : m_store.select(sql + QStringLiteral(" ORDER BY seq"), binds)) {
        entries.push_back(valueOf(row.value(QStringLiteral("entry_json"))));
    }
    return entries;
}

void SyncData::acknowledge(const QString& accountId, const QString& clientId, qint64 seq)
{
    flush();
    // Everything up to and including seq goes: of conflicts 5, 8 and 9, acknowledging 8 leaves 9.
    m_store.execute(QStringLiteral("DELETE FROM sync_conflicts WHERE account_id = ? AND client_id = ? AND seq <= ?"),
                    {accountId, clientId, seq});
}

void SyncData::addCount(const QString& accountId, const QString& clientId, const QString& event, const QString& table,
                        qint64 amount)
{
    flush();
    // The sum is made in the database, so two processes counting at once both take effect. A first
    // count stores the amount itself; after that, 3 stored and 2 more give 5. The table name
    // before amount tells the stored value from the one being inserted.
    m_store.execute(QStringLiteral("INSERT INTO sync_device_counts (account_id, client_id, event, table_name, amount)"
                                   " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id, client_id, event, table_name)"
                                   " DO UPDATE SET amount = sync_device_counts.amount + excluded.amount"),
                    {accountId, clientId, event, table, amount});
}

Json SyncData::counts(const QString& accountId) const
{
    flush();
    // Made as an array at the start, so an account without counts gives an empty list and not
    // null.
    Json counts = Json::array();
    for (const auto& row : m_store.select(QStringLiteral("SELECT client_id, event, table_name, amount FROM"
                                                         " sync_device_counts WHERE account_id = ?"
                                                         " ORDER BY client_id, event, table_name"),
                                          {accountId})) {
        counts.push_back({{"client_id", row.value(QStringLiteral("client_id")).toString().toStdString()},
                          {"event", row.value(QStringLiteral("event")).toString().toStdString()},
                          {"table", row.value(QStringLiteral("table_name")).toString().toStdString()},
                          {"amount", row.value(QStringLiteral("amount")).toLongLong()}});
    }
    return counts;
}

qint64 SyncData::snapshot(const QString& accountId, qint64 nowMs)
{
    flush();
    // Ids run on over all accounts. MAX over an empty table still gives one row, with a NULL that
    // reads as 0, so the first snapshot is 1; after a highest id of 7 comes 8.
    const auto last = m_store.selectOne(QStringLiteral("SELECT MAX(id) AS last FROM sync_snapshots"));
    const qint64 id = (last ? last->value(QStringLiteral("last")).toLongLong() : 0) + 1;
    m_store.execute(QStringLiteral("INSERT INTO sync_snapshots (id, account_id, created_ms) VALUES (?, ?, ?)"),
                    {id, accountId, nowMs});
    // The records are copied within the database, deleted ones included, and keep their seq. Links
    // are not copied; restore() works them out again from the records.
    m_store.execute(QStringLiteral("INSERT INTO sync_snapshot_records (snapshot_id, ") + kRecordColumns
                        + QStringLiteral(") SELECT ?, ") + kRecordColumns
                        + QStringLiteral(" FROM sync_records WHERE account_id = ?"),
                    {id, accountId});
    return id;
}

bool SyncData::restore(const QString& accountId, qint64 snapshotId,
                       const std::function<std::vector<RecordLink>(const StoredRecord&)>& parentsOf)
{
    flush();
    // Snapshot ids are not per account, so the owner is checked too, and before anything is
    // deleted: a wrong id leaves the account untouched.
    if (!m_store.selectOne(QStringLiteral("SELECT id FROM sync_snapshots WHERE id = ? AND account_id = ?"),
                           {snapshotId, accountId})) {
        return false;
    }
    // Records made since the snapshot vanish as well. The flush above matters here: puts still
    // gathered would otherwise be written after these deletes and bring old data back.
    m_store.execute(QStringLiteral("DELETE FROM sync_records WHERE account_id = ?"), {accountId});
    m_store.execute(QStringLiteral("DELETE FROM sync_links WHERE account_id = ?"), {accountId});
    // All rows are read before the first put(), as put() may write and parentsOf is the caller's
    // code; neither then runs while the result is still open.
    std::vector<StoredRecord> records;
    m_store.forEach(QStringLiteral("SELECT ") + kRecordColumns
                        + QStringLiteral(" FROM sync_snapshot_records WHERE snapshot_id = ?"),
                    {snapshotId}, [&](const StoreRow& query) { records.push_back(textOf(query).parsed()); });
    // The records return with the seq they had in the snapshot, and the account's position,
    // conflicts and counts are left alone. after() therefore does not give them to a puller whose
    // watermark is already higher; a caller who wants that has to change the position itself.
    for (const StoredRecord& record : records) {
        // The account's links were all deleted above.
        put(accountId, record, parentsOf(record), true);
    }
    return true;
}

}  // namespace sorvantik::server
