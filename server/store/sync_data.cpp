#include "server/store/sync_data.h"

#include "packages/crypto/secure_random.h"

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// Raw rows of the harness may hold any text: what does not parse comes back as that text.
Json parsedOr(const QVariant& text)
{
    if (text.isNull()) {
        return Json();
    }
    const std::string raw = text.toString().toStdString();
    Json parsed = Json::parse(raw, nullptr, false);
    return parsed.is_discarded() ? Json(raw) : parsed;
}

const QString kRecordColumns =
    QStringLiteral("table_name, record_id, row_json, clocks_json, deleted, deleted_hlc, seq");

}  // namespace

SyncData::SyncData(ServerStore& store)
    : m_store(store)
{
}

QString SyncData::newEpoch()
{
    return QString::fromLatin1(secureRandomBytes(8).toHex());
}

SyncPosition SyncData::position(const QString& accountId)
{
    const auto row = m_store.selectOne(
        QStringLiteral("SELECT epoch, seq, horizon, inbox_seq FROM sync_accounts WHERE account_id = ?"), {accountId});
    if (row) {
        return SyncPosition{
            row->value(QStringLiteral("epoch")).toString(), row->value(QStringLiteral("seq")).toLongLong(),
            row->value(QStringLiteral("horizon")).toLongLong(), row->value(QStringLiteral("inbox_seq")).toLongLong()};
    }
    SyncPosition position{newEpoch(), 0, 0, 0};
    savePosition(accountId, position);
    return position;
}

void SyncData::savePosition(const QString& accountId, const SyncPosition& position)
{
    m_store.execute(QStringLiteral("INSERT INTO sync_accounts (account_id, epoch, seq, horizon, inbox_seq)"
                                   " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id) DO UPDATE SET"
                                   " epoch = excluded.epoch, seq = excluded.seq, horizon = excluded.horizon,"
                                   " inbox_seq = excluded.inbox_seq"),
                    {accountId, position.epoch, position.seq, position.horizon, position.inboxSeq});
}

StoredRecord SyncData::recordOf(const ServerStore::Row& row)
{
    StoredRecord record;
    record.table = row.value(QStringLiteral("table_name")).toString();
    record.id = row.value(QStringLiteral("record_id")).toString();
    record.row = parsedOr(row.value(QStringLiteral("row_json")));
    record.clocks = parsedOr(row.value(QStringLiteral("clocks_json")));
    record.deleted = row.value(QStringLiteral("deleted")).toInt() != 0;
    record.deletedHlc = row.value(QStringLiteral("deleted_hlc")).toString();
    record.seq = row.value(QStringLiteral("seq")).toLongLong();
    return record;
}

std::optional<StoredRecord> SyncData::record(const QString& accountId, const QString& table, const QString& id) const
{
    const auto row = m_store.selectOne(QStringLiteral("SELECT ") + kRecordColumns
                                           + QStringLiteral(" FROM sync_records WHERE account_id = ? AND table_name = ?"
                                                            " AND record_id = ?"),
                                       {accountId, table, id});
    return row ? std::optional<StoredRecord>(recordOf(*row)) : std::nullopt;
}

void SyncData::put(const QString& accountId, const StoredRecord& record, const std::vector<RecordLink>& parents,
                   bool fresh)
{
    const QVariant rowText =
        record.row.is_null() ? ServerStore::text(std::nullopt)
                             : QVariant(record.row.is_string() ? QString::fromStdString(record.row.get<std::string>())
                                                               : jsonText(record.row));
    const QString clocksText = record.clocks.is_string()
                                   ? QString::fromStdString(record.clocks.get<std::string>())
                                   : jsonText(record.clocks.is_null() ? Json::object() : record.clocks);
    m_store.execute(
        QStringLiteral("INSERT INTO sync_records (account_id, table_name, record_id, row_json, clocks_json, deleted,"
                       " deleted_hlc, seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, table_name,"
                       " record_id) DO UPDATE SET row_json = excluded.row_json, clocks_json = excluded.clocks_json,"
                       " deleted = excluded.deleted, deleted_hlc = excluded.deleted_hlc, seq = excluded.seq"),
        {accountId, record.table, record.id, rowText, clocksText, int(record.deleted),
         ServerStore::text(record.deleted ? std::optional<QString>(record.deletedHlc) : std::nullopt), record.seq});
    if (!fresh) {
        m_store.execute(
            QStringLiteral("DELETE FROM sync_links WHERE account_id = ? AND table_name = ? AND record_id = ?"),
            {accountId, record.table, record.id});
    }
    if (record.deleted) {
        return;
    }
    for (const RecordLink& parent : parents) {
        m_store.execute(QStringLiteral("INSERT INTO sync_links (account_id, table_name, record_id, parent_table,"
                                       " parent_id) VALUES (?, ?, ?, ?, ?)"),
                        {accountId, record.table, record.id, parent.table, parent.id});
    }
}

std::vector<RecordLink> SyncData::liveChildren(const QString& accountId, const QString& table, const QString& id) const
{
    std::vector<RecordLink> children;
    for (const auto& row :
         m_store.select(QStringLiteral("SELECT table_name, record_id FROM sync_links WHERE account_id = ?"
                                       " AND parent_table = ? AND parent_id = ? ORDER BY table_name, record_id"),
                        {accountId, table, id})) {
        children.push_back(RecordLink{row.value(QStringLiteral("table_name")).toString(),
                                      row.value(QStringLiteral("record_id")).toString()});
    }
    return children;
}

std::vector<StoredRecord> SyncData::after(const QString& accountId, qint64 seq, int limit) const
{
    std::vector<StoredRecord> records;
    for (const auto& row : m_store.select(QStringLiteral("SELECT ") + kRecordColumns
                                              + QStringLiteral(" FROM sync_records WHERE account_id = ? AND seq > ?"
                                                               " ORDER BY seq LIMIT ?"),
                                          {accountId, seq, limit})) {
        records.push_back(recordOf(row));
    }
    return records;
}

std::vector<StoredRecord> SyncData::all(const QString& accountId, const std::optional<QString>& table,
                                        const std::optional<bool>& deleted) const
{
    QString sql =
        QStringLiteral("SELECT ") + kRecordColumns + QStringLiteral(" FROM sync_records WHERE account_id = ?");
    QVariantList binds{accountId};
    if (table) {
        sql += QStringLiteral(" AND table_name = ?");
        binds.append(*table);
    }
    if (deleted) {
        sql += QStringLiteral(" AND deleted = ?");
        binds.append(int(*deleted));
    }
    std::vector<StoredRecord> records;
    for (const auto& row : m_store.select(sql + QStringLiteral(" ORDER BY seq"), binds)) {
        records.push_back(recordOf(row));
    }
    return records;
}

void SyncData::purgeTombstones(const QString& accountId, qint64 seq)
{
    m_store.execute(QStringLiteral("DELETE FROM sync_records WHERE account_id = ? AND deleted = 1 AND seq <= ?"),
                    {accountId, seq});
}

void SyncData::addConflict(const QString& accountId, const QString& clientId, qint64 seq, const Json& entry)
{
    m_store.execute(QStringLiteral("INSERT INTO sync_conflicts (account_id, client_id, seq, entry_json)"
                                   " VALUES (?, ?, ?, ?)"),
                    {accountId, clientId, seq, jsonText(entry)});
}

bool SyncData::hasConflict(const QString& accountId, const QString& clientId, const Json& entry) const
{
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
    QString sql = QStringLiteral("SELECT client_id, entry_json FROM sync_conflicts WHERE account_id = ?");
    QVariantList binds{accountId};
    if (clientId) {
        sql += QStringLiteral(" AND client_id = ?");
        binds.append(*clientId);
    }
    std::vector<Json> entries;
    for (const auto& row : m_store.select(sql + QStringLiteral(" ORDER BY seq"), binds)) {
        entries.push_back(parsedOr(row.value(QStringLiteral("entry_json"))));
    }
    return entries;
}

void SyncData::acknowledge(const QString& accountId, const QString& clientId, qint64 seq)
{
    m_store.execute(QStringLiteral("DELETE FROM sync_conflicts WHERE account_id = ? AND client_id = ? AND seq <= ?"),
                    {accountId, clientId, seq});
}

void SyncData::addCount(const QString& accountId, const QString& clientId, const QString& event, const QString& table,
                        qint64 amount)
{
    m_store.execute(QStringLiteral("INSERT INTO sync_device_counts (account_id, client_id, event, table_name, amount)"
                                   " VALUES (?, ?, ?, ?, ?) ON CONFLICT (account_id, client_id, event, table_name)"
                                   " DO UPDATE SET amount = sync_device_counts.amount + excluded.amount"),
                    {accountId, clientId, event, table, amount});
}

Json SyncData::counts(const QString& accountId) const
{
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
    const auto last = m_store.selectOne(QStringLiteral("SELECT MAX(id) AS last FROM sync_snapshots"));
    const qint64 id = (last ? last->value(QStringLiteral("last")).toLongLong() : 0) + 1;
    m_store.execute(QStringLiteral("INSERT INTO sync_snapshots (id, account_id, created_ms) VALUES (?, ?, ?)"),
                    {id, accountId, nowMs});
    m_store.execute(QStringLiteral("INSERT INTO sync_snapshot_records (snapshot_id, ") + kRecordColumns
                        + QStringLiteral(") SELECT ?, ") + kRecordColumns
                        + QStringLiteral(" FROM sync_records WHERE account_id = ?"),
                    {id, accountId});
    return id;
}

bool SyncData::restore(const QString& accountId, qint64 snapshotId,
                       const std::function<std::vector<RecordLink>(const StoredRecord&)>& parentsOf)
{
    if (!m_store.selectOne(QStringLiteral("SELECT id FROM sync_snapshots WHERE id = ? AND account_id = ?"),
                           {snapshotId, accountId})) {
        return false;
    }
    m_store.execute(QStringLiteral("DELETE FROM sync_records WHERE account_id = ?"), {accountId});
    m_store.execute(QStringLiteral("DELETE FROM sync_links WHERE account_id = ?"), {accountId});
    for (const auto& row : m_store.select(QStringLiteral("SELECT ") + kRecordColumns
                                              + QStringLiteral(" FROM sync_snapshot_records WHERE snapshot_id = ?"),
                                          {snapshotId})) {
        const StoredRecord record = recordOf(row);
        // The account's links were all deleted above.
        put(accountId, record, parentsOf(record), true);
    }
    return true;
}

}  // namespace sorvantik::server
