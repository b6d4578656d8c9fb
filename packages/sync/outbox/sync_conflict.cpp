/*
 * Reads the conflict list of a server answer into an inbox. Each entry gives up its sequence
 * number first, is then checked member by member, and is finally dropped if it is only the
 * device's own write coming back. A broken entry is counted and does not stop the rest.
 */
#include "packages/sync/outbox/sync_conflict.h"

#include "packages/core/app_error.h"
#include "packages/sync/clock/parsed_hlc.h"

#include <array>

namespace sorvantik {

namespace {

// Only a JSON integer counts: 5 is read, while 5.0 and "5" give none.
std::optional<int64_t> integerSeq(const SyncRecordJson& entry)
{
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const auto seq = entry.find("seq");
    if (seq == entry.end() || !seq->is_number_integer()) {
        return std::nullopt;
    }
    return seq->get<int64_t>();
}

}  // namespace

SyncConflict SyncConflict::fromWire(const SyncRecordJson& entry)
{
    if (!entry.is_object()) {
        throw FormatException(QStringLiteral("conflict"));
    }
    if (!integerSeq(entry)) {
        throw FormatException(QStringLiteral("conflict.seq"));
    }
    static const std::array<const char*, 6> kTexts{"table_name", "record_id",    "unit",
                                                   "lost_clock", "winner_clock", "kind"};
    // The order of the names decides which member the exception reports when several are bad.
    for (const char* name : kTexts) {
        const auto member = entry.find(name);
        if (member == entry.end() || !member->is_string()) {
            throw FormatException(QStringLiteral("conflict.") + QLatin1String(name));
        }
    }
    return {QString::fromStdString(entry["table_name"].get<std::string>()),
            QString::fromStdString(entry["record_id"].get<std::string>())};
}

// The entry must have passed fromWire first, because the members are read here without a check.
bool SyncConflict::isOwnWriteResent(const SyncRecordJson& entry)
{
    const ParsedHlc lost = ParsedHlc::parse(QString::fromStdString(entry["lost_clock"].get<std::string>()));
    const ParsedHlc winner = ParsedHlc::parse(QString::fromStdString(entry["winner_clock"].get<std::string>()));
    // A clock that does not read has no node: such an entry stays a conflict.
    return !lost.node.isEmpty() && !winner.node.isEmpty() && lost.time == winner.time && lost.counter == winner.counter;
}

SyncConflictInbox SyncConflictInbox::of(const SyncRecordJson& response)
{
    SyncConflictInbox inbox;
    const auto member = response.find("conflicts");
    if (member == response.end()) {
        return inbox;
    }
    if (!member->is_array()) {
        throw FormatException(QStringLiteral("Sync-Antwort: \u201Econflicts\u201C ist keine Liste."));
    }
    for (const SyncRecordJson& entry : *member) {
        // The number is taken before the entry is parsed. With seq 4, a malformed 9 and 7, the
        // highest is 9, malformed is 1 and the other two are still judged as conflicts.
        if (const auto seq = integerSeq(entry)) {
            inbox.highestSeq = inbox.highestSeq ? std::max(*inbox.highestSeq, *seq) : *seq;
        }
        try {
            const SyncConflict conflict = SyncConflict::fromWire(entry);
            if (!SyncConflict::isOwnWriteResent(entry)) {
                inbox.conflicts.append(conflict);
            }
        } catch (const FormatException&) {
            ++inbox.malformed;
        }
    }
    return inbox;
}

}  // namespace sorvantik
