/*
 * Reads and writes the change details of outbox entries and condenses several entries into one
 * capture, into units to upsert or into the set of open fields. Two conventions run through all of
 * it: an entry without changed fields stands for the whole row, and a column without a capture of
 * its own takes the entry's tick. Where ticks meet, the newer one wins. Columns of a merge group
 * are kept together by expandMergeGroups, on which both the units and the open fields rest.
 */
#include "packages/sync/outbox/mutation_units.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace sorvantik {

namespace {

using Json = nlohmann::ordered_json;

// Parses with exceptions turned off, so broken text comes back as an empty optional.
std::optional<Json> tryDecode(const QString& text)
{
    Json json = Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded()) {
        return std::nullopt;
    }
    return json;
}

std::optional<int64_t> asInt64(const Json& value)
{
    // Has to come first, because is_number_integer is true for unsigned values as well. A number
    // above the int64 maximum is refused here instead of wrapping to a negative one; fractions
    // such as 1.5 fail both checks.
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > uint64_t(std::numeric_limits<int64_t>::max())) {
            return std::nullopt;
        }
        return int64_t(number);
    }
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    return std::nullopt;
}

bool covers(const OutboxEntry& entry, const QString& column)
{
    return !entry.changedFields || entry.changedFields->contains(column);
}

Tick stampOf(const OutboxEntry& entry, const QString& column)
{
    if (entry.fieldCaptures) {
        const auto capture = entry.fieldCaptures->find(column);
        if (capture != entry.fieldCaptures->end()) {
            return capture->second;
        }
    }
    return entry.tick;
}

}  // namespace

const QStringList& metaColumns()
{
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("key"), QStringLiteral("updated_at"),
                                     QStringLiteral("field_clocks"), QStringLiteral("user_id")};
    return columns;
}

// Unreadable text gives the same answer as "*", the whole row, so damage widens the change instead
// of losing columns. "[]" differs: it is an empty set.
std::optional<ColumnSet> parseLogChangedFields(const QString& text)
{
    if (text == u'*') {
        return std::nullopt;
    }
    const auto json = tryDecode(text);
    if (!json || !json->is_array()) {
        return std::nullopt;
    }
    ColumnSet columns;
    for (const Json& element : *json) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        columns.insert(QString::fromStdString(element.get<std::string>()));
    }
    return columns;
}

// One malformed pair discards all captures, and the entry's tick then stands for its columns. With
// changed fields {title}, the text {"title":[5,0],"note":[7,1]} yields title alone.
std::optional<FieldCaptures> parseLogFieldCaptures(const std::optional<QString>& text,
                                                   const std::optional<ColumnSet>& changed)
{
    if (!text) {
        return std::nullopt;
    }
    const auto json = tryDecode(*text);
    if (!json || !json->is_object()) {
        return std::nullopt;
    }
    FieldCaptures captures;
    for (const auto& [key, value] : json->items()) {
        if (!value.is_array() || value.size() != 2) {
            return std::nullopt;
        }
        const auto wall = asInt64(value[0]);
        const auto counter = asInt64(value[1]);
        if (!wall || !counter) {
            return std::nullopt;
        }
        const QString column = QString::fromStdString(key);
        if (!changed || changed->contains(column)) {
            captures[column] = Tick{*wall, *counter};
        }
    }
    // An empty map and no captures mean the same, so callers see only the empty optional.
    if (captures.empty()) {
        return std::nullopt;
    }
    return captures;
}

std::optional<QString> encodeLogFieldCaptures(const std::optional<FieldCaptures>& captures)
{
    if (!captures) {
        return std::nullopt;
    }
    Json object = Json::object();
    for (const auto& [column, tick] : *captures) {
        object[column.toStdString()] = Json::array({tick.wallUs, tick.counter});
    }
    return QString::fromStdString(object.dump());
}

// Folds the entries into one that says the same: a tick, the changed columns and the ticks of
// single columns. The result takes one of two forms, depending on whether an entry covers the
// whole row.
CollapsedCapture collapseCaptures(const QList<OutboxEntry>& entries)
{
    ColumnSet columns;
    for (const OutboxEntry& entry : entries) {
        if (entry.changedFields) {
            columns.insert(entry.changedFields->begin(), entry.changedFields->end());
        }
        if (entry.fieldCaptures) {
            for (const auto& capture : *entry.fieldCaptures) {
                columns.insert(capture.first);
            }
        }
    }
    FieldCaptures captureOf;
    for (const QString& column : columns) {
        std::optional<Tick> newest;
        for (const OutboxEntry& entry : entries) {
            // Whole-row entries count here too, so an older change of a column is lifted to their
            // tick.
            if (covers(entry, column)) {
                const Tick stamp = stampOf(entry, column);
                newest = newest ? Tick::newer(stamp, *newest) : stamp;
            }
        }
        if (newest) {
            captureOf[column] = *newest;
        }
    }

    std::optional<Tick> wholeRowTick;
    for (const OutboxEntry& entry : entries) {
        if (!entry.changedFields) {
            wholeRowTick = wholeRowTick ? Tick::newer(entry.tick, *wholeRowTick) : entry.tick;
        }
    }
    // The whole-row tick speaks for every column, so only later ones need their own. With the row
    // at 10, title at 12 and note at 8, the result is tick 10 and the capture title = 12.
    if (wholeRowTick) {
        FieldCaptures later;
        for (const auto& [column, tick] : captureOf) {
            if (tick.isAfter(*wholeRowTick)) {
                later[column] = tick;
            }
        }
        return {*wholeRowTick, std::nullopt, later.empty() ? std::nullopt : std::optional(later)};
    }
    // The flag keeps a default Tick out of the comparison; it remains only for an empty list.
    Tick tick;
    bool first = true;
    for (const OutboxEntry& entry : entries) {
        tick = first ? entry.tick : Tick::newer(entry.tick, tick);
        first = false;
    }
    for (const auto& capture : captureOf) {
        tick = Tick::newer(capture.second, tick);
    }
    return {tick, columns, captureOf.empty() ? std::nullopt : std::optional(captureOf)};
}

// Repeats until a pass adds nothing, since groups can chain. With the groups {b,c} and {a,b},
// starting from {a}, the first pass adds b and the second c.
ColumnSet expandMergeGroups(const SyncTable& table, const ColumnSet& columns)
{
    ColumnSet closed = columns;
    bool grew = true;
    while (grew) {
        grew = false;
        for (const QStringList& group : table.mergeGroups) {
            const bool shares = std::any_of(group.cbegin(), group.cend(),
                                            [&](const QString& column) { return closed.contains(column); });
            if (!shares) {
                continue;
            }
            for (const QString& column : group) {
                // The insert stands left of the ||, so it runs even when grew is already true.
                grew = closed.insert(column).second || grew;
            }
        }
    }
    return closed;
}

// Splits the changed columns into units that don't overlap, each with the newest tick among its
// stamped members. A unit may name columns no entry changed: if title and note form a group and
// only title is stamped, at 5, the unit is both with tick 5.
QList<UpsertUnit> upsertUnits(const SyncTable& table, const QList<OutboxEntry>& entries, const QStringList& rowColumns)
{
    FieldCaptures stamps;
    for (const OutboxEntry& entry : entries) {
        const auto stamp = [&](const QString& column) {
            const Tick tick = stampOf(entry, column);
            const auto held = stamps.find(column);
            stamps[column] = held == stamps.end() ? tick : Tick::newer(held->second, tick);
        };
        if (entry.changedFields) {
            std::for_each(entry.changedFields->begin(), entry.changedFields->end(), stamp);
        } else {
            std::for_each(rowColumns.cbegin(), rowColumns.cend(), stamp);
        }
    }
    QList<UpsertUnit> units;
    ColumnSet remaining;
    for (const auto& stamped : stamps) {
        remaining.insert(stamped.first);
    }
    while (!remaining.empty()) {
        // The starting column is in its own unit, so every round shrinks `remaining` and finds at
        // least one stamp; `newest` is therefore set when it is read below.
        const ColumnSet unit = expandMergeGroups(table, {*remaining.begin()});
        std::optional<Tick> newest;
        for (const QString& column : unit) {
            remaining.erase(column);
            const auto stamp = stamps.find(column);
            if (stamp != stamps.end()) {
                newest = newest ? Tick::newer(stamp->second, *newest) : stamp->second;
            }
        }
        units.append({unit, *newest});
    }
    return units;
}

// Counts an entry's own tick even where its captures are older; an empty list gives a default
// Tick.
Tick newestCapture(const QList<OutboxEntry>& entries)
{
    std::optional<Tick> newest;
    const auto take = [&](const Tick& tick) { newest = newest ? Tick::newer(tick, *newest) : tick; };
    for (const OutboxEntry& entry : entries) {
        take(entry.tick);
        if (entry.fieldCaptures) {
            for (const auto& capture : *entry.fieldCaptures) {
                take(capture.second);
            }
        }
    }
    return newest.value_or(Tick{});
}

// An empty optional marks all columns of a record as open, and it sticks: {title}, then a whole
// row, then {note} stays the whole row. For an unknown table the columns are taken without their
// groups.
OpenFields openFieldsByRecord(const QList<OutboxEntry>& entries, const SyncTableByName& tables)
{
    OpenFields open;
    for (const OutboxEntry& entry : entries) {
        std::optional<ColumnSet> columns;
        if (entry.changedFields) {
            const SyncTable* table = tables.find(entry.tableName);
            columns = table ? expandMergeGroups(*table, *entry.changedFields) : *entry.changedFields;
        }
        auto& records = open[entry.tableName];
        const auto held = records.find(entry.recordId);
        if (held == records.end()) {
            records.emplace(entry.recordId, std::move(columns));
        } else if (held->second && columns) {
            held->second->insert(columns->begin(), columns->end());
        } else {
            held->second = std::nullopt;
        }
    }
    return open;
}

FieldClockMap rowMirror(const FieldClockMap& mirror)
{
    FieldClockMap fields;
    for (const auto& [column, clock] : mirror) {
        if (!metaColumns().contains(column)) {
            fields.emplace(column, clock);
        }
    }
    return fields;
}

}  // namespace sorvantik
