#include "server/sync/record_merger.h"

#include "packages/core/instant.h"
#include "packages/sync/parsed_hlc.h"

#include <QStringList>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

int compareClocks(const QString& a, const QString& b)
{
    return ParsedHlc::parse(a).compareTo(ParsedHlc::parse(b));
}

QString storedClock(const StoredRecord& record, const QString& column)
{
    return record.clocks.is_object() ? textOf(record.clocks.value(column.toStdString(), Json())) : QString();
}

// The newest clock text among the values, "" for none.
QString newestOf(const QStringList& clocks)
{
    return newestClock(clocks).value_or(QString());
}

// The later of two instants as texts; an unreadable one loses.
Json laterInstant(const Json& stored, const Json& incoming)
{
    const auto a = Instant::tryParseIso(textOf(stored));
    const auto b = Instant::tryParseIso(textOf(incoming));
    if (!a) {
        return incoming;
    }
    return b && *b > *a ? incoming : stored;
}

}  // namespace

RecordMerger::RecordMerger(SyncData& data, QString accountId, SyncPosition& position)
    : m_data(data)
    , m_accountId(std::move(accountId))
    , m_position(position)
{
}

std::vector<RecordLink> RecordMerger::parentsOf(const StoredRecord& record)
{
    std::vector<RecordLink> parents;
    const WireTable* table = wireTable(record.table);
    if (!table || !record.row.is_object()) {
        return parents;
    }
    for (const Reference& reference : table->contract.references) {
        const Json value = record.row.value(reference.column.toStdString(), Json());
        if (value.is_string()) {
            parents.push_back(RecordLink{reference.table, textOf(value)});
        }
    }
    return parents;
}

bool RecordMerger::isLive(const QString& table, const QString& id) const
{
    const auto record = m_data.record(m_accountId, table, id);
    return record && !record->deleted;
}

std::optional<QString> RecordMerger::check(const Json& mutation) const
{
    if (auto code = checkShape(mutation)) {
        return code;
    }
    return checkReferences(mutation);
}

std::optional<QString> RecordMerger::checkShape(const Json& mutation)
{
    static const Json kNone;
    const auto member = [&](const char* key) -> const Json& {
        const auto found = mutation.find(key);
        return found == mutation.end() ? kNone : *found;
    };
    const WireTable* table = wireTable(textOf(member("table_name")));
    if (!table) {
        return QStringLiteral("unknown_table");
    }
    const QString operation = textOf(member("operation_type"));
    if (operation == QLatin1String("DELETE")) {
        if (!isHlcText(member("clock"))) {
            return QStringLiteral("unparseable_hlc");
        }
        return std::nullopt;
    }
    if (operation != QLatin1String("UPSERT")) {
        return QStringLiteral("unknown_operation");
    }
    const Json& payload = member("payload");
    const Json& fields = member("fields");
    if (!payload.is_object() || payload.empty() || !fields.is_object() || fields.empty()) {
        return QStringLiteral("empty_payload");
    }
    if (!recordFitsTable(*table, payload)) {
        return QStringLiteral("payload_schema");
    }
    for (const auto& [column, clock] : fields.items()) {
        const QString name = QString::fromStdString(column);
        if (isMetaColumn(name) || !table->column(name) || !clock.is_string()) {
            return QStringLiteral("payload_schema");
        }
    }
    if (payload.value(table->contract.primaryKey.toStdString(), kNone) != member("record_id")) {
        return QStringLiteral("record_id_mismatch");
    }
    for (const auto& [column, clock] : fields.items()) {
        if (!isHlcText(clock)) {
            return QStringLiteral("unparseable_hlc");
        }
    }
    return std::nullopt;
}

std::optional<QString> RecordMerger::checkReferences(const Json& mutation) const
{
    const WireTable* table = wireTable(textOf(mutation.value("table_name", Json())));
    if (!table || textOf(mutation.value("operation_type", Json())) != QLatin1String("UPSERT")) {
        return std::nullopt;
    }
    const Json& payload = mutation["payload"];
    for (const Reference& reference : table->contract.references) {
        const Json value = payload.value(reference.column.toStdString(), Json());
        if (value.is_string() && !isLive(reference.table, textOf(value))) {
            return QStringLiteral("integrity_conflict");
        }
    }
    return std::nullopt;
}

bool RecordMerger::apply(const Json& mutation, const MergeWriter& writer)
{
    const WireTable& table = *wireTable(textOf(mutation["table_name"]));
    const QString id = textOf(mutation["record_id"]);
    if (textOf(mutation["operation_type"]) == QLatin1String("DELETE")) {
        return remove(table, id, textOf(mutation["clock"]), writer);
    }
    return upsert(table, id, mutation["payload"], mutation["fields"], writer);
}

void RecordMerger::store(StoredRecord& record, bool newSeq, bool fresh)
{
    if (newSeq) {
        record.seq = ++m_position.seq;
    }
    m_data.put(m_accountId, record, parentsOf(record), fresh);
}

void RecordMerger::putRaw(StoredRecord record)
{
    store(record, true);
}

bool RecordMerger::upsert(const WireTable& table, const QString& id, const Json& payload, const Json& fields,
                          const MergeWriter& writer)
{
    auto existing = m_data.record(m_accountId, table.contract.name, id);
    if (!existing) {
        // Unknown: the payload as it stands. Columns outside `fields` get no clock, so any later
        // real write takes them.
        StoredRecord created{table.contract.name, id, payload, fields, false, QString(), 0};
        store(created, true, true);
        return true;
    }
    // Only a tombstone compares against the newest incoming clock.
    QString newestIncoming;
    if (existing->deleted) {
        QStringList incoming;
        for (const auto& [column, clock] : fields.items()) {
            incoming.append(textOf(clock));
        }
        newestIncoming = newestOf(incoming);
    }
    if (existing->deleted && compareClocks(newestIncoming, existing->deletedHlc) > 0) {
        // A tombstone that a newer write brings back: the payload as it stands, as above.
        StoredRecord created{table.contract.name, id, payload, fields, false, QString(), 0};
        store(created, true);
        return true;
    }
    StoredRecord& record = *existing;
    QStringList columns;
    for (const auto& [column, clock] : fields.items()) {
        columns.append(QString::fromStdString(column));
    }
    columns.sort();
    if (record.deleted) {
        return lose(record, QStringLiteral("deleted"), columns, newestIncoming, record.deletedHlc, writer);
    }
    if (!record.row.is_object()) {
        record.row = Json::object();
    }
    if (!record.clocks.is_object()) {
        record.clocks = Json::object();
    }
    bool taken = false;
    QStringList lost;
    QStringList lostClocks;
    QStringList winnerClocks;
    for (const auto& [column, clock] : fields.items()) {
        const QString name = QString::fromStdString(column);
        const QString stored = storedClock(record, name);
        const int order = compareClocks(textOf(clock), stored);
        if (order > 0) {
            record.row[column] = payload.value(column, Json());
            record.clocks[column] = clock;
            taken = true;
        } else if (order < 0) {
            lost.append(name);
            lostClocks.append(textOf(clock));
            winnerClocks.append(stored);
        }
    }
    if (taken) {
        record.row["updated_at"] =
            laterInstant(record.row.value("updated_at", Json()), payload.value("updated_at", Json()));
        store(record, true);
    }
    if (!lost.isEmpty()) {
        lost.sort();
        // Taken parts got a new seq already, which carries the lost parts' winners too.
        const bool restamped = lose(record, QStringLiteral("field"), lost, newestOf(lostClocks), newestOf(winnerClocks),
                                    taken ? MergeWriter{writer.clientId, writer.replay, 0} : writer);
        return taken || restamped;
    }
    return taken;
}

bool RecordMerger::lose(StoredRecord& record, const QString& kind, const QStringList& columns, const QString& lostClock,
                        const QString& winnerClock, const MergeWriter& writer)
{
    if (!writer.replay && ParsedHlc::parse(winnerClock).node != writer.clientId) {
        Json entry = {{"seq", 0},
                      {"table_name", record.table.toStdString()},
                      {"record_id", record.id.toStdString()},
                      {"unit", columns.join(QLatin1Char(',')).toStdString()},
                      {"lost_clock", lostClock.toStdString()},
                      {"winner_clock", winnerClock.toStdString()},
                      {"kind", kind.toStdString()}};
        // A resent request files nothing twice.
        if (!m_data.hasConflict(m_accountId, writer.clientId, entry)) {
            entry["seq"] = ++m_position.inboxSeq;
            m_data.addConflict(m_accountId, writer.clientId, m_position.inboxSeq, entry);
        }
    }
    // The writer keeps its losing value until the winner reaches it; a winner it has already
    // passed must come round again.
    if (writer.seenSeq && record.seq > *writer.seenSeq) {
        return false;
    }
    store(record, true);
    return true;
}

bool RecordMerger::remove(const WireTable& table, const QString& id, const QString& clock, const MergeWriter& writer)
{
    auto existing = m_data.record(m_accountId, table.contract.name, id);
    if (!existing) {
        StoredRecord tombstone{table.contract.name, id, Json(), Json::object(), true, clock, 0};
        store(tombstone, true, true);
        return true;
    }
    StoredRecord& record = *existing;
    if (record.deleted) {
        if (compareClocks(clock, record.deletedHlc) > 0) {
            record.deletedHlc = clock;
            store(record, false);
        }
        return false;
    }
    QStringList clocks;
    QStringList newer;
    if (record.clocks.is_object()) {
        for (const auto& [column, stored] : record.clocks.items()) {
            clocks.append(textOf(stored));
            if (compareClocks(textOf(stored), clock) >= 0) {
                newer.append(QString::fromStdString(column));
            }
        }
    }
    if (!newer.isEmpty()) {
        newer.sort();
        return lose(record, QStringLiteral("delete_lost"), newer, clock, newestOf(clocks), writer);
    }
    record.deleted = true;
    record.deletedHlc = clock;
    record.row = Json();
    record.clocks = Json::object();
    store(record, true);
    cascade(record.table, record.id, clock);
    return true;
}

void RecordMerger::cascade(const QString& table, const QString& id, const QString& clock)
{
    for (const RecordLink& child : m_data.liveChildren(m_accountId, table, id)) {
        auto record = m_data.record(m_accountId, child.table, child.id);
        if (!record || record->deleted) {
            continue;
        }
        record->deleted = true;
        record->deletedHlc = clock;
        record->row = Json();
        record->clocks = Json::object();
        store(*record, true);
        cascade(child.table, child.id, clock);
    }
}

}  // namespace sorvantik::server
