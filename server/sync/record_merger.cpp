/*
 * Merges the pushed mutations of one account into its stored records, comparing clocks column by
 * column. A caller reads ahead with prefetch, then checks and applies the mutations one after
 * another. Record lookups choose between the read-ahead map and the database, and each write
 * replaces the map entry with a marker, so a later mutation sees what an earlier one left. Writes
 * that devices must pull take the next seq from the caller's position, which is held by reference
 * and moves on as the merge runs.
 */
#include "server/sync/record_merger.h"

#include "packages/core/time/instant.h"
#include "packages/sync/clock/parsed_hlc.h"

#include <QSet>
#include <QStringList>

#include <type_traits>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// Anything but a string, null included, becomes a null QString, so callers can pass on a missing
// member without testing it.
QString textOf(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The zero character keeps the two parts apart: without it, table "ab" with id "c" and table "a"
// with id "bc" would share one key.
QString keyOf(const QString& table, const QString& id)
{
    return table + QChar(0) + id;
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
    // An unreadable stored value gives way even if the incoming one is unreadable or null as well.
    // Equal instants keep the stored text.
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
        // A null or absent reference column means the record has no such parent, so it yields no
        // link. A tombstone's row is null and therefore yields none at all.
        if (value.is_string()) {
            parents.push_back(RecordLink{reference.table, textOf(value)});
        }
    }
    return parents;
}

// Reads the links from the mutation itself, before any row exists. Reference columns that the
// payload leaves out give no link, so they are neither read ahead nor checked.
std::vector<RecordLink> RecordMerger::parentsOf(const WireTable& table, const WireMutation& mutation)
{
    std::vector<RecordLink> parents;
    for (const Reference& reference : table.contract.references) {
        if (const WireValue* value = mutation.payloadMember(reference.column.toStdString())) {
            if (const auto id = mutation.textOf(*value)) {
                parents.push_back(RecordLink{reference.table, qText(*id)});
            }
        }
    }
    return parents;
}

void RecordMerger::prefetch(const std::vector<WireMutation>& mutations)
{
    // Ids are grouped by table and freed of duplicates, so that each table is asked once for all
    // its ids.
    QHash<QString, QStringList> wanted;
    QSet<QString> seen;
    const auto want = [&](const QString& table, const QString& id) {
        if (!seen.contains(keyOf(table, id))) {
            seen.insert(keyOf(table, id));
            wanted[table].append(id);
        }
    };
    for (const WireMutation& mutation : mutations) {
        const auto tableName = mutation.textOf(mutation.tableName);
        const WireTable* table = tableName ? wireTable(*tableName) : nullptr;
        const auto id = mutation.textOf(mutation.recordId);
        if (!table || !id) {
            continue;
        }
        want(table->contract.name, qText(*id));
        for (const RecordLink& parent : parentsOf(*table, mutation)) {
            want(parent.table, parent.id);
        }
    }
    for (auto ids = wanted.cbegin(); ids != wanted.cend(); ++ids) {
        // Each wanted id is first entered as not stored, and the records found then overwrite that
        // entry. Without this step record() could not tell "looked up and absent" from "not looked
        // up" and would ask the database again for each new id.
        for (const QString& id : *ids) {
            m_known.insert(keyOf(ids.key(), id), Known());
        }
        for (StoredText& stored : m_data.records(m_accountId, ids.key(), *ids)) {
            // The key before the move: the order in which arguments are made is open.
            const QString key = keyOf(stored.table, stored.id);
            m_known.insert(key, Known(std::move(stored)));
        }
    }
}

// The caller gets its own parsed copy, so changes count only once they are passed to store(). An
// entry marked as written holds no text, which is why it is read from the database again, like a
// key that was not read ahead.
std::optional<StoredRecord> RecordMerger::record(const QString& table, const QString& id) const
{
    const auto known = m_known.constFind(keyOf(table, id));
    if (known == m_known.cend() || std::holds_alternative<Written>(*known)) {
        return m_data.record(m_accountId, table, id);
    }
    if (const auto* text = std::get_if<StoredText>(&*known)) {
        return text->parsed();
    }
    return std::nullopt;
}

// Needs only the deleted flag, which both the stored text and the written marker carry, so a
// read-ahead record is judged without parsing its JSON. A parent created earlier in the same run
// counts as live through its marker.
bool RecordMerger::isLive(const QString& table, const QString& id) const
{
    const auto known = m_known.constFind(keyOf(table, id));
    if (known == m_known.cend()) {
        const auto stored = m_data.record(m_accountId, table, id);
        return stored && !stored->deleted;
    }
    return std::visit(
        [](const auto& value) {
            // The test must be made at compile time, because std::monostate has no deleted member
            // and the other branch would not compile for it.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return false;
            } else {
                return !value.deleted;
            }
        },
        *known);
}

std::optional<QString> RecordMerger::check(const WireMutation& mutation) const
{
    if (auto code = checkShape(mutation)) {
        return code;
    }
    return checkReferences(mutation);
}

// The order of the tests decides which code a mutation with several faults gets. A DELETE is
// judged by its table and clock alone and leaves before the payload tests. Operation names are
// compared exactly, so "upsert" is an unknown operation here.
std::optional<QString> RecordMerger::checkShape(const WireMutation& mutation)
{
    const auto tableName = mutation.textOf(mutation.tableName);
    const WireTable* table = tableName ? wireTable(*tableName) : nullptr;
    if (!table) {
        return QStringLiteral("unknown_table");
    }
    const std::string_view operation = mutation.textOf(mutation.operationType).value_or(std::string_view());
    if (operation == "DELETE") {
        if (!isHlcText(mutation.textOf(mutation.clock).value_or(std::string_view()))) {
            return QStringLiteral("unparseable_hlc");
        }
        return std::nullopt;
    }
    if (operation != "UPSERT") {
        return QStringLiteral("unknown_operation");
    }
    if (!mutation.payloadIsObject || mutation.payload.empty() || !mutation.fieldsIsObject || mutation.fields.empty()) {
        return QStringLiteral("empty_payload");
    }
    if (!payloadFitsTable(*table, mutation)) {
        return QStringLiteral("payload_schema");
    }
    if (mutation.fieldsOverflow) {
        return QStringLiteral("payload_schema");
    }
    // Every clocked column must exist in the table, must not be a meta column and must carry its
    // clock as text. The merge relies on this when it reads each field's value as text without
    // asking for its kind.
    for (const WireMutation::Member& field : mutation.fields) {
        const std::string_view name = mutation.text(field.name);
        if (isMetaColumn(name) || !table->column(name) || field.value.kind != WireValueKind::text) {
            return QStringLiteral("payload_schema");
        }
    }
    // The payload must repeat the record id in its primary key column; otherwise the row would be
    // stored under an id that its own key contradicts.
    const WireValue* key = mutation.payloadMember(table->contract.primaryKey.toStdString());
    if (!key || mutation.textOf(*key) != mutation.textOf(mutation.recordId)) {
        return QStringLiteral("record_id_mismatch");
    }
    // Clocks are parsed in a second pass, so a bad column or a mismatched id is reported ahead of
    // an unreadable clock.
    for (const WireMutation::Member& field : mutation.fields) {
        if (!isHlcText(mutation.text(field.value))) {
            return QStringLiteral("unparseable_hlc");
        }
    }
    return std::nullopt;
}

// A parent must be stored and not deleted. The answer depends on what has been merged so far: a
// child passes only after the mutation that creates its parent has been applied. Unknown tables
// pass here, as checkShape is the one to reject them.
std::optional<QString> RecordMerger::checkReferences(const WireMutation& mutation) const
{
    const auto tableName = mutation.textOf(mutation.tableName);
    const WireTable* table = tableName ? wireTable(*tableName) : nullptr;
    if (!table || mutation.textOf(mutation.operationType) != std::string_view("UPSERT")) {
        return std::nullopt;
    }
    for (const RecordLink& parent : parentsOf(*table, mutation)) {
        if (!isLive(parent.table, parent.id)) {
            return QStringLiteral("integrity_conflict");
        }
    }
    return std::nullopt;
}

// The table is dereferenced without a test, so a mutation must have passed the checks before it
// comes here.
bool RecordMerger::apply(const WireMutation& mutation, const MergeWriter& writer)
{
    const WireTable& table = *wireTable(*mutation.textOf(mutation.tableName));
    const QString id = qText(*mutation.textOf(mutation.recordId));
    if (mutation.textOf(mutation.operationType) == std::string_view("DELETE")) {
        return remove(table, id, qText(*mutation.textOf(mutation.clock)), writer);
    }
    return upsert(table, id, mutation, writer);
}

// Without newSeq the record keeps its old seq, and devices that are past that seq are not sent it
// again. The map entry is replaced after the put, so that the next lookup does not return the text
// from before it.
void RecordMerger::store(StoredRecord& record, bool newSeq, bool fresh)
{
    if (newSeq) {
        record.seq = ++m_position.seq;
    }
    m_data.put(m_accountId, record, parentsOf(record), fresh);
    written(record.table, record.id, record.deleted);
}

// Only keys that were read ahead are marked. For others, such as a cascade's children, the lookup
// goes to the database anyway and finds the new state there.
void RecordMerger::written(const QString& table, const QString& id, bool deleted)
{
    // What was read ahead stays what the database holds.
    if (const auto known = m_known.find(keyOf(table, id)); known != m_known.end()) {
        *known = Written{deleted};
    }
}

void RecordMerger::putRaw(StoredRecord record)
{
    store(record, true);
}

// Writes the mutation's JSON text directly, without building a row first, and therefore takes the
// parent links from the mutation too. With fresh false it replaces a tombstone and clears its
// deletion clock.
void RecordMerger::create(const WireTable& table, const QString& id, const WireMutation& mutation, bool fresh)
{
    StoredText created{table.contract.name,
                       id,
                       QByteArray::fromStdString(mutation.payloadJson()),
                       QByteArray::fromStdString(mutation.fieldsJson()),
                       false,
                       QString(),
                       ++m_position.seq};
    m_data.put(m_accountId, created, parentsOf(table, mutation), fresh);
    written(created.table, created.id, false);
}

bool RecordMerger::upsert(const WireTable& table, const QString& id, const WireMutation& mutation,
                          const MergeWriter& writer)
{
    auto existing = record(table.contract.name, id);
    if (!existing) {
        // Unknown: the payload as it stands. Columns outside `fields` get no clock, so any later
        // real write takes them.
        create(table, id, mutation, true);
        return true;
    }
    // Only a tombstone compares against the newest incoming clock.
    QString newestIncoming;
    if (existing->deleted) {
        QStringList incoming;
        for (const WireMutation::Member& field : mutation.fields) {
            incoming.append(qText(mutation.text(field.value)));
        }
        newestIncoming = newestOf(incoming);
    }
    // The whole payload returns if its newest clock beats the deletion. With a deletion at 5 and
    // fields at 3 and 7, 7 wins and the field at 3 comes back as well. A tie at 5 leaves the
    // tombstone in place.
    if (existing->deleted && compareClocks(newestIncoming, existing->deletedHlc) > 0) {
        // A tombstone that a newer write brings back: the payload as it stands, as above.
        create(table, id, mutation, false);
        return true;
    }
    StoredRecord& record = *existing;
    QStringList columns;
    for (const WireMutation::Member& field : mutation.fields) {
        columns.append(qText(mutation.text(field.name)));
    }
    // Sorted so that the column list in an inbox entry does not depend on the order in which the
    // writer sent the fields.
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
    for (const WireMutation::Member& field : mutation.fields) {
        const std::string column(mutation.text(field.name));
        const QString name = QString::fromStdString(column);
        const QString clock = qText(mutation.text(field.value));
        const QString stored = storedClock(record, name);
        // Against a stored clock of 5, an incoming 7 is taken and a 3 is lost. An equal 5 is
        // neither, so a mutation sent again changes nothing and files no conflict.
        const int order = compareClocks(clock, stored);
        if (order > 0) {
            // A column that has a clock but no payload value is set to null, not left as it was.
            const WireValue* value = mutation.payloadMember(column);
            record.row[column] = value ? mutation.json(*value) : Json();
            record.clocks[column] = clock.toStdString();
            taken = true;
        } else if (order < 0) {
            lost.append(name);
            lostClocks.append(clock);
            winnerClocks.append(stored);
        }
    }
    const WireValue* updatedAt = mutation.payloadMember("updated_at");
    const Json incomingUpdatedAt = updatedAt ? mutation.json(*updatedAt) : Json();
    // The record's updated_at moves only when some column was taken, and then to the later of the
    // two instants, so a partly outdated write cannot turn it back.
    if (taken) {
        record.row["updated_at"] = laterInstant(record.row.value("updated_at", Json()), incomingUpdatedAt);
        store(record, true);
    }
    // After a store the writer is passed on with seenSeq 0. The seq just given is above that, so
    // lose() files the entry and returns without storing a second time.
    if (!lost.isEmpty()) {
        lost.sort();
        // Taken parts got a new seq already, which carries the lost parts' winners too.
        const bool restamped = lose(record, QStringLiteral("field"), lost, newestOf(lostClocks), newestOf(winnerClocks),
                                    taken ? MergeWriter{writer.clientId, writer.replay, 0} : writer);
        return taken || restamped;
    }
    return taken;
}

// Files an inbox entry for the losing writer if one is due, then decides whether the winning
// record needs a new seq. True means that it was stored again.
bool RecordMerger::lose(StoredRecord& record, const QString& kind, const QStringList& columns, const QString& lostClock,
                        const QString& winnerClock, const MergeWriter& writer)
{
    // Nothing is filed on a replay, or when the winning clock's node is the writer itself: a
    // device is not told that it lost to its own write.
    if (!writer.replay && ParsedHlc::parse(winnerClock).node != writer.clientId) {
        // The entry is looked up with seq 0 and gets its number only when it is really added, so a
        // repeated request uses up no inbox numbers.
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
    auto existing = record(table.contract.name, id);
    // Deleting an unknown record still leaves a tombstone, so that an older write arriving later
    // loses to it instead of creating the record. The 0 is a placeholder that store() replaces.
    if (!existing) {
        StoredRecord tombstone{table.contract.name, id, Json(), Json::object(), true, clock, 0};
        store(tombstone, true, true);
        return true;
    }
    StoredRecord& record = *existing;
    if (record.deleted) {
        // A later deletion only moves the deletion clock forward, which raises the bar for
        // bringing the record back. It takes no new seq, since the record was already deleted.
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
            // One column at or above the deletion's clock saves the whole record. With fields at 3
            // and 7, a deletion at 5 loses to the 7, and a deletion at 7 loses as well.
            if (compareClocks(textOf(stored), clock) >= 0) {
                newer.append(QString::fromStdString(column));
            }
        }
    }
    if (!newer.isEmpty()) {
        newer.sort();
        return lose(record, QStringLiteral("delete_lost"), newer, clock, newestOf(clocks), writer);
    }
    // The tombstone is stored before the cascade starts, so that references leading back to this
    // record find it deleted and the recursion ends.
    record.deleted = true;
    record.deletedHlc = clock;
    record.row = Json();
    record.clocks = Json::object();
    store(record, true);
    cascade(record.table, record.id, clock);
    return true;
}

// Children take the parent's deletion clock whatever their own field clocks say: a newer field
// saves a record from a direct deletion, but not from this one.
void RecordMerger::cascade(const QString& table, const QString& id, const QString& clock)
{
    for (const RecordLink& child : m_data.liveChildren(m_accountId, table, id)) {
        auto stored = record(child.table, child.id);
        // The list of children is fixed before the recursion. A child that was reached by another
        // path in the meantime is already deleted and must not get a second seq.
        if (!stored || stored->deleted) {
            continue;
        }
        stored->deleted = true;
        stored->deletedHlc = clock;
        stored->row = Json();
        stored->clocks = Json::object();
        store(*stored, true);
        cascade(child.table, child.id, clock);
    }
}

}  // namespace sorvantik::server
