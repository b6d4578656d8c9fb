/*
 * Carries out a device's sync exchange and the direct changes to an account's sync data. Changes
 * share one pattern: inside a store transaction the account's position is locked first, the data
 * is changed, and the position with its new numbers is saved before the commit. Signals to other
 * devices follow after the transaction. In an exchange, pushed mutations are merged before the
 * answer page is read, so the page can show their result. The position's epoch, seq and horizon
 * decide which watermarks are still accepted.
 */
#include "server/sync/sync_service.h"

#include "packages/crypto/primitives/secure_random.h"
#include "packages/sync/pull/device_counter_event.h"
#include "packages/sync/clock/parsed_hlc.h"
#include "server/http/http_failure.h"
#include "server/sync/record_merger.h"
#include "server/sync/sync_envelope.h"
#include "server/sync/wire_schema.h"

#include <QSet>

#include <algorithm>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// What the answers name as this server's format. Which formats a request may use is decided by
// formatsAccepted in the settings, so the two have to be kept in step.
constexpr int kFormatVersion = 8;
const char* const kSchemaVersion = "17";

// Anything but a text gives a null string, which callers can test with isEmpty() like an empty
// one.
QString jsonText(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// ISO 8601 in UTC with six fraction digits.
QString isoMicros(Instant instant)
{
    // The last character, the zone letter, is taken off so that zeros can be added to the
    // fraction: "05.123Z" becomes "05.123000Z". A longer fraction is not cut.
    QString text = instant.toIso();
    text.chop(1);
    const qsizetype dot = text.lastIndexOf(u'.');
    return text.left(dot + 1) + text.mid(dot + 1).leftJustified(6, u'0') + u'Z';
}

// The slow way, by parsed JSON. A row that is no object becomes an empty one, so the answer still
// gets an object with its field clocks.
Json rowObject(const StoredRecord& record)
{
    Json row = record.row.is_object() ? record.row : Json::object();
    row.erase("user_id");
    row["field_clocks"] = record.clocks;
    return row;
}

// A live record as it goes into an answer: its members without user_id, then its field clocks.
// The stored texts are compact JSON of this server's writing: most rows go in as they stand.
void appendRow(std::string& out, const StoredText& record)
{
    const QByteArray& row = record.row;
    const bool object = row.startsWith('{') && row.endsWith('}');
    // A row that names user_id or field_clocks itself must be parsed, or the first would leak into
    // the answer and the second appear twice. A match inside a nested object merely takes the slow
    // way, with the same result.
    if ((!row.isNull() && !object) || row.contains("\"user_id\":") || row.contains("\"field_clocks\":")
        || record.clocks.isEmpty()) {
        out += rowObject(record.parsed()).dump();
        return;
    }
    // Without the closing brace the row can take one more member: {"a":1} becomes
    // {"a":1,"field_clocks":...}. An empty or null row has no member to put a comma after, so it
    // starts afresh.
    if (row.size() > 2) {
        out.append(row.constData(), std::size_t(row.size() - 1));
        out += ',';
    } else {
        out += '{';
    }
    out += "\"field_clocks\":";
    out.append(record.clocks.constData(), std::size_t(record.clocks.size()));
    out += '}';
}

// The answer's sections: every table and its deletions, empty when nothing is sent. Kept as
// JSON text: a page of 500 rows is most of the answer.
class Page
{
public:
    // Both lists run parallel to wireTables(): index i means the same table here, in tableIndex()
    // and in into().
    Page()
        : m_live(std::size_t(wireTables().size()))
        , m_deleted(std::size_t(wireTables().size()))
    {
    }

    void add(const StoredText& record)
    {
        const auto index = tableIndex(record.table);
        // The first copy of a record wins and a table not in the wire schema is dropped. The null
        // character keeps table and id apart, so "ab" with "c" and "a" with "bc" are different
        // keys.
        if (!index || m_sent.contains(record.table + QChar(0) + record.id)) {
            return;
        }
        m_sent.insert(record.table + QChar(0) + record.id);
        std::string& section = record.deleted ? m_deleted[*index] : m_live[*index];
        if (!section.empty()) {
            section += ',';
        }
        // A deletion carries its id and clock alone; the row is not sent.
        if (record.deleted) {
            section += Json{{"id", record.id.toStdString()}, {"hlc", record.deletedHlc.toStdString()}}.dump();
        } else {
            appendRow(section, record);
        }
    }

    // The answer's text: its members so far, then the sections, then `last` (a member) if any.
    QByteArray into(const Json& answer, const std::optional<std::pair<const char*, Json>>& last = std::nullopt) const
    {
        // The closing brace is taken off to append members as text. The answer must already hold a
        // member, since each section starts with a comma; answerHead() sees to that with the two
        // versions.
        std::string text = answer.dump();
        text.pop_back();
        const auto section = [&](const QString& name, const std::string& rows) {
            text += ",\"";
            text += name.toStdString();
            text += "\":[";
            text += rows;
            text += ']';
        };
        const QList<WireTable>& tables = wireTables();
        // Live sections come first, in schema order, then the deletions in the same order. Tables
        // without records are written as empty arrays.
        for (qsizetype i = 0; i < tables.size(); ++i) {
            section(tables[i].contract.name, m_live[std::size_t(i)]);
        }
        for (qsizetype i = 0; i < tables.size(); ++i) {
            section(QStringLiteral("deleted_") + tables[i].contract.name, m_deleted[std::size_t(i)]);
        }
        if (last) {
            text += ",\"";
            text += last->first;
            text += "\":";
            text += last->second.dump();
        }
        text += '}';
        return QByteArray::fromStdString(text);
    }

private:
    static std::optional<std::size_t> tableIndex(const QString& name)
    {
        const QList<WireTable>& tables = wireTables();
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (tables[i].contract.name == name) {
                return std::size_t(i);
            }
        }
        return std::nullopt;
    }

    std::vector<std::string> m_live;
    std::vector<std::string> m_deleted;
    QSet<QString> m_sent;
};

}  // namespace

SyncService::SyncService(ServerState& state, SignalHub& hub)
    : m_state(state)
    , m_hub(hub)
{
}

// Call it after the transaction has returned. The continuation holds its own copies of the ids and
// a pointer to the hub, so it needs neither this call's arguments nor the service. When the commit
// does not become durable, no signal goes out.
void SyncService::signal(const QString& accountId, const std::optional<QString>& exceptClientId)
{
    // Other devices hear of a change only once it is on disk: what they pull then stays.
    m_state.store.whenDurable(ServerStore::deferredCommit())
        .then(&m_hub, [hub = &m_hub, accountId, exceptClientId](bool durable) {
            if (durable) {
                hub->signal(accountId, exceptClientId);
            }
        });
}

// Refusals that need no stored data come first: size (413), shape (400 or 426), device (403),
// accepted format (426). A refused watermark (409) throws inside the transaction, before any
// mutation is merged. A rejected mutation does not fail the request; it is listed in the answer.
HttpResponse SyncService::exchange(const Caller& caller, const QByteArray& body)
{
    const SyncSettings config = settings();
    if (body.size() > config.bodyLimit) {
        throw HttpFailure(413, QStringLiteral("body_too_large"));
    }
    const SyncEnvelope envelope = SyncEnvelope::parse(body);
    // A device synchronises as itself only.
    if (caller.session.clientId && *caller.session.clientId != envelope.clientId) {
        throw HttpFailure(403, QStringLiteral("client_mismatch"));
    }
    if (!config.formatsAccepted.contains(envelope.formatVersion)) {
        throw HttpFailure(426, QStringLiteral("format_unsupported"));
    }
    const QString& account = caller.account.id;
    Json answer = answerHead(config);
    bool changed = false;
    // What needs no stored data is checked before the write lock is taken.
    std::vector<std::optional<QString>> shapes;
    // Entry i belongs to mutation i, and merge() relies on that. A value is the reason for
    // rejection, none means the shape is good.
    shapes.reserve(envelope.mutations.size());
    for (const WireMutation& mutation : envelope.mutations) {
        shapes.push_back(RecordMerger::checkShape(mutation));
    }
    SyncPosition position;
    std::optional<SyncMark> watermark;
    Json rejected = Json::object();
    std::optional<HttpResponse> response;
    m_state.store.transaction([&] {
        // The lock comes before the watermark check and the merge, so both work on a position that
        // no other holder of this lock can move.
        position = m_state.sync.lockPosition(account);
        // A replay does not have its watermark judged, so one from an earlier epoch does not stop
        // it. The merge then gets no seen position, as with a null watermark.
        if (!envelope.restoreReplay && envelope.watermark) {
            watermark = checkedWatermark(*envelope.watermark, position);
        }
        if (merge(account, envelope, position, watermark, shapes, rejected)) {
            changed = true;
        }
        recordCounters(account, envelope);
        answer["server_timestamp"] = isoMicros(m_state.clock.now()).toStdString();
        // Saved after the merge, because the merger works on this same position object and numbers
        // its changes there.
        m_state.sync.savePosition(account, position);
        if (config.sendEpoch) {
            answer["epoch"] = position.epoch.toStdString();
        }
        // A replay is answered with its rejections but no page and no watermark; the device needs
        // an ordinary exchange to pull.
        if (envelope.restoreReplay) {
            answer["rejected_mutations"] = std::move(rejected);
            response = HttpResponse::json(200, answer);
        } else if (m_state.store.shared()) {
            // Other processes write this database too: the page is read under the account's lock,
            // so it and the watermark show one state.
            response = pageAnswer(account, envelope, position, watermark, answer, rejected, config);
        }
    });
    // The sender is left out: its own answer already covers the change.
    if (changed) {
        signal(account, envelope.clientId);
    }
    if (!response) {
        // One process: the page is read after the commit, outside the write lock. No other request
        // of this account runs before this one has answered, so it reads what the transaction left.
        response = pageAnswer(account, envelope, position, watermark, std::move(answer), std::move(rejected), config);
    }
    return std::move(*response);
}

// The answer's formats and the app versions the server names.
Json SyncService::answerHead(const SyncSettings& config)
{
    Json answer = {{"format_version", kFormatVersion}, {"schema_version", kSchemaVersion}};
    // A version that is not set is left out of the answer rather than sent as null.
    const auto version = [&](const char* key, const std::optional<QString>& value) {
        if (value) {
            answer[key] = value->toStdString();
        }
    };
    version("app_version", config.appVersion);
    version("min_app_version", config.minAppVersion);
    version("latest_app_version", config.latestAppVersion);
    return answer;
}

// The request's watermark, if it is of this epoch and inside the history the server still holds.
SyncMark SyncService::checkedWatermark(const QString& text, const SyncPosition& position)
{
    // With seq 100 and horizon 40, watermarks 40 to 100 pass, 39 needs a rebuild and 101 a
    // restore. The epoch is compared before the horizon, because numbers of different epochs
    // cannot be compared. A text that cannot be read is answered like lost history.
    const std::optional<SyncMark> watermark = SyncMark::parse(text);
    if (!watermark) {
        throw HttpFailure(409, QStringLiteral("sync_rebuild_required"));
    }
    if (watermark->epoch != position.epoch || watermark->seq > position.seq) {
        throw HttpFailure(409, QStringLiteral("sync_restore_required"));
    }
    if (watermark->seq < position.horizon) {
        throw HttpFailure(409, QStringLiteral("sync_rebuild_required"));
    }
    return *watermark;
}

// Merges the mutations that pass every check, in order; the others go into `rejected` with their
// reason. Whether any merge changed stored data.
bool SyncService::merge(const QString& account, const SyncEnvelope& envelope, SyncPosition& position,
                        const std::optional<SyncMark>& watermark, const std::vector<std::optional<QString>>& shapes,
                        Json& rejected)
{
    bool changed = false;
    RecordMerger merger(m_state.sync, account, position);
    merger.prefetch(envelope.mutations);
    // The writer tells the merger who pushes, whether it is a replay and up to which seq the
    // device had seen the account's data.
    const MergeWriter writer{envelope.clientId, envelope.restoreReplay,
                             watermark ? std::optional<qint64>(watermark->seq) : std::nullopt};
    for (std::size_t i = 0; i < envelope.mutations.size(); ++i) {
        const WireMutation& mutation = envelope.mutations[i];
        // The first reason found stands: one held in m_rejects, then the shape, then the
        // references. References are checked inside the loop, after the earlier mutations of this
        // request were applied, so the order of the push matters and this check cannot move out
        // beside the shapes.
        auto code = m_rejects.take(account, mutation);
        if (!code) {
            code = shapes[i];
        }
        if (!code) {
            code = merger.checkReferences(mutation);
        }
        if (code) {
            // Keyed by mutation id, so of two rejected mutations with one id the later reason
            // remains.
            rejected[std::string(mutation.text(mutation.id))] = code->toStdString();
        } else if (merger.apply(mutation, writer)) {
            changed = true;
        }
    }
    return changed;
}

// The conflict acknowledgement and the device counters the request carries.
void SyncService::recordCounters(const QString& account, const SyncEnvelope& envelope)
{
    // Zero is also what a request without conflict_ack has, so it acknowledges nothing.
    if (envelope.conflictAck > 0) {
        m_state.sync.acknowledge(account, envelope.clientId, envelope.conflictAck);
    }
    if (envelope.debtCounts.is_array()) {
        for (const Json& count : envelope.debtCounts) {
            // An event this server does not know is skipped without an error, so it does not cost
            // the device its whole exchange. Members are indexed directly because the envelope's
            // parse has checked them.
            if (tryFromWire<DeviceCounterEvent>(jsonText(count["event"]))) {
                m_state.sync.addCount(account, envelope.clientId, jsonText(count["event"]), jsonText(count["table"]),
                                      count["amount"].get<qint64>());
            }
        }
    }
}

HttpResponse SyncService::pageAnswer(const QString& account, const SyncEnvelope& envelope, const SyncPosition& position,
                                     const std::optional<SyncMark>& watermark, Json answer, Json rejected,
                                     const SyncSettings& config)
{
    // No watermark means a pull from the beginning. A cursor of the current epoch takes
    // precedence; one that is unreadable or of another epoch is ignored, and the pull starts again
    // at the watermark.
    qint64 start = watermark ? watermark->seq : 0;
    if (envelope.cursor) {
        if (const auto cursor = SyncMark::parse(*envelope.cursor); cursor && cursor->epoch == position.epoch) {
            start = cursor->seq;
        }
    }
    // One record more than the page holds shows whether another page follows, without a separate
    // count.
    std::vector<StoredText> records = m_state.sync.after(account, start, config.pageSize + 1);
    const bool more = int(records.size()) > config.pageSize;
    if (more) {
        // With a page size of 500, the 501st record is dropped and the 500th gives the new mark,
        // so the next request starts right after it. This counts on the records coming in seq
        // order. The account's own seq here would make the device skip the rest.
        records.resize(std::size_t(config.pageSize));
        const SyncMark next{position.epoch, records.back().seq};
        answer["watermark"] = next.text().toStdString();
        answer["next_cursor"] = next.text().toStdString();
    } else {
        // On the last page the mark is the account's position, even when no record was sent. The
        // missing next_cursor tells the device that it is done.
        answer["watermark"] = SyncMark{position.epoch, position.seq}.text().toStdString();
    }
    answer["rejected_mutations"] = std::move(rejected);
    Json conflicts = Json::array();
    // The device's conflict entries go with each page, not just the last.
    for (Json& entry : m_state.sync.conflicts(account, envelope.clientId)) {
        conflicts.push_back(std::move(entry));
    }
    answer["conflicts"] = std::move(conflicts);

    Page page;
    for (const StoredText& record : records) {
        page.add(record);
    }
    if (!envelope.refetch.is_object()) {
        return HttpResponse::jsonText(200, page.into(answer));
    }
    // Refetched records join the same page, so one that the pull already brought is not sent
    // twice. The list of ids is echoed as asked, also for ids without a record: the device can
    // tell "answered, but not there" from "not answered".
    Json refetched = Json::object();
    for (const auto& [table, ids] : envelope.refetch.items()) {
        for (const Json& id : ids) {
            if (const auto record = m_state.sync.recordText(account, QString::fromStdString(table), jsonText(id))) {
                page.add(*record);
            }
        }
        refetched[table] = ids;
    }
    return HttpResponse::jsonText(200, page.into(answer, std::make_pair("refetched", std::move(refetched))));
}

// Builds the mutation a device would have pushed and merges it under the same checks, but fails
// with 400 where an exchange would list a rejection. The seq returned is the record's own after
// the merge, or 0 when there is no such record.
qint64 SyncService::writeAsDevice(const QString& accountId, const Json& spec)
{
    const QString node = jsonText(spec.value("node", Json()));
    const QString op = jsonText(spec.value("op", Json())).toUpper();
    if (node.isEmpty() || !spec.value("table", Json()).is_string() || !spec.value("record_id", Json()).is_string()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    // Without a given clock the write is stamped with the server's present time, counter 0 and the
    // node.
    const QString clock = spec.contains("clock") ? jsonText(spec["clock"]) : formatHlc(m_state.clock.now(), 0, node);
    Json mutation = {{"id", QString::fromLatin1(secureRandomBytes(16).toHex()).toStdString()},
                     {"table_name", spec["table"]},
                     {"record_id", spec["record_id"]},
                     {"operation_type", op.toStdString()}};
    if (op == QLatin1String("DELETE")) {
        mutation["clock"] = clock.toStdString();
    } else {
        const Json row = spec.value("row", Json());
        mutation["payload"] = row;
        Json fields = spec.value("fields", Json());
        // Without given field clocks, each column of the row except the meta columns gets the
        // write's clock: {"title":"a"} yields {"title":clock}. Given fields are passed on as they
        // are.
        if (fields.is_null() && row.is_object()) {
            fields = Json::object();
            for (const auto& [column, value] : row.items()) {
                if (!isMetaColumn(QString::fromStdString(column))) {
                    fields[column] = clock.toStdString();
                }
            }
        }
        mutation["fields"] = fields;
    }
    // The same reading as a device's push.
    const auto wire = WireMutation::parse(mutation.dump());
    if (!wire) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    qint64 seq = 0;
    m_state.store.transaction([&] {
        SyncPosition position = m_state.sync.lockPosition(accountId);
        RecordMerger merger(m_state.sync, accountId, position);
        // Checked before apply(), so a refused mutation leaves the record untouched.
        if (const auto code = merger.check(*wire)) {
            throw HttpFailure(400, *code);
        }
        merger.apply(*wire, MergeWriter{node, false, std::nullopt});
        m_state.sync.savePosition(accountId, position);
        const auto record = m_state.sync.record(accountId, jsonText(spec["table"]), jsonText(spec["record_id"]));
        // Taken from the record, not the position: when the merge keeps the stored version, its
        // older seq is returned.
        seq = record ? record->seq : 0;
    });
    // No device is left out here, not even one with the node's name, and the signal goes out even
    // if the merge changed nothing.
    signal(accountId);
    return seq;
}

// Stores a record as given, past the mutation checks and the merge of clocks, yet still under the
// lock and with a saved position, so devices pull it like another change. The number returned is
// the account's seq after the write.
qint64 SyncService::writeRaw(const QString& accountId, const Json& spec)
{
    if (!spec.value("table", Json()).is_string() || !spec.value("record_id", Json()).is_string()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    StoredRecord record;
    record.table = jsonText(spec["table"]);
    record.id = jsonText(spec["record_id"]);
    // A text stands for the JSON it holds; one that holds none is kept as that text.
    const auto valueOf = [](const Json& given) {
        return given.is_string() ? SyncData::parsedOr(QByteArray::fromStdString(given.get<std::string>())) : given;
    };
    record.row = valueOf(spec.value("row_json", Json()));
    record.clocks = valueOf(spec.value("clocks_json", Json::object()));
    // Nothing but JSON true marks a deletion; 1 or "true" leaves the record live.
    record.deleted = spec.value("deleted", Json(false)) == Json(true);
    record.deletedHlc = jsonText(spec.value("hlc", Json()));
    qint64 seq = 0;
    m_state.store.transaction([&] {
        SyncPosition position = m_state.sync.lockPosition(accountId);
        RecordMerger(m_state.sync, accountId, position).putRaw(record);
        m_state.sync.savePosition(accountId, position);
        seq = position.seq;
    });
    signal(accountId);
    return seq;
}

void SyncService::addInboxEntries(const QString& accountId, const QString& clientId, const Json& entries)
{
    if (!entries.is_array()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    m_state.store.transaction([&] {
        SyncPosition position = m_state.sync.lockPosition(accountId);
        // A copy, because an entry may be given its number before it is stored.
        for (Json entry : entries) {
            // The counter moves for each entry, also for one that brings its own seq: from 7, two
            // entries are stored under 8 and 9. The seq inside the entry may therefore differ from
            // the number it is stored under.
            ++position.inboxSeq;
            // Raw entries stay as given (malformed ones too); an object without seq gets its number.
            if (entry.is_object() && !entry.contains("seq")) {
                entry["seq"] = position.inboxSeq;
            }
            m_state.sync.addConflict(accountId, clientId, position.inboxSeq, entry);
        }
        m_state.sync.savePosition(accountId, position);
    });
}

qint64 SyncService::snapshot(const QString& accountId)
{
    qint64 id = 0;
    m_state.store.transaction([&] {
        // The position itself is not needed; the lock keeps other writers of this account out
        // while the copy is made.
        m_state.sync.lockPosition(accountId);
        id = m_state.sync.snapshot(accountId, m_state.clock.now().epochMillis());
    });
    return id;
}

// Gives false for a snapshot that is not found; the epoch then stays and no signal goes out.
bool SyncService::restore(const QString& accountId, qint64 snapshotId)
{
    bool found = false;
    m_state.store.transaction([&] {
        SyncPosition position = m_state.sync.lockPosition(accountId);
        found = m_state.sync.restore(accountId, snapshotId,
                                     [](const StoredRecord& record) { return RecordMerger::parentsOf(record); });
        if (found) {
            // The new epoch makes the marks handed out before the restore invalid. A device that
            // still sends one gets 409 sync_restore_required instead of a page that silently
            // misses what was rolled back.
            position.epoch = SyncData::newEpoch();
            m_state.sync.savePosition(accountId, position);
        }
    });
    if (found) {
        signal(accountId);
    }
    return found;
}

// Changes the epoch alone; records, seq and horizon stay. The signal makes connected devices sync,
// and their old watermarks are then refused with sync_restore_required.
QString SyncService::newEpoch(const QString& accountId)
{
    QString epoch;
    m_state.store.transaction([&] {
        SyncPosition position = m_state.sync.lockPosition(accountId);
        position.epoch = epoch = SyncData::newEpoch();
        m_state.sync.savePosition(accountId, position);
    });
    signal(accountId);
    return epoch;
}

qint64 SyncService::purgeHorizon(const QString& accountId, const Json& seq)
{
    if (!(seq.is_number_integer() || seq == Json("now"))) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    qint64 horizon = 0;
    m_state.store.transaction([&] {
        SyncPosition position = m_state.sync.lockPosition(accountId);
        // "now" means the account's seq. A number is held between 0 and that seq: at seq 100, 250
        // becomes 100 and -5 becomes 0, so the horizon cannot pass existing history.
        horizon = seq.is_string() ? position.seq : std::clamp<qint64>(seq.get<qint64>(), 0, position.seq);
        m_state.sync.purgeTombstones(accountId, horizon);
        // The stored horizon does not move back, since purged deletions are gone: after 60, a call
        // with 40 leaves 60 but returns 40. Watermarks below it then need a rebuild.
        position.horizon = std::max(position.horizon, horizon);
        m_state.sync.savePosition(accountId, position);
    });
    return horizon;
}

// The restore comes first and each step commits in its own transaction. With both asked for, the
// epoch made by a successful restore is replaced by the second one.
void SyncService::runBefore(const QString& accountId, const Json& pre)
{
    if (pre.contains("restore")) {
        restore(accountId, pre["restore"].get<qint64>());
    }
    if (pre.value("new_epoch", Json(false)) == Json(true)) {
        newEpoch(accountId);
    }
}

}  // namespace sorvantik::server
