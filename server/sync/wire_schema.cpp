/*
 * Builds the list of synchronised tables from the app's table types and checks incoming mutations
 * against it. The list is made once, on first use, by expanding the tuple of types; the lookups
 * walk it and hand out pointers into it, which stay good because it does not change afterwards. A
 * record check goes from the table's columns to the payload's members, while isHlcText judges a
 * clock by its text alone.
 */
#include "server/sync/wire_schema.h"

#include "packages/schema/sync_extensions.h"
#include "packages/sync/sync_contract.h"

#include <QDate>

#include <string_view>
#include <tuple>

namespace sorvantik::server {

namespace {

using Json = nlohmann::ordered_json;

// The contract decides before the declaration: an integer column it lists as tier 2 is still
// described as text. Of the other columns only integer and boolean are singled out, so any further
// column kind travels as text too.
template<typename Table>
WireTable describe(const SyncTable& contract)
{
    WireTable table{contract, {}};
    for (const ColumnInfo& info : Table::columns()) {
        WireKind kind = WireKind::text;
        if (!contract.tier2KindOf(info.name)) {
            if (info.kind == ColumnKind::integer) {
                kind = WireKind::integer;
            } else if (info.kind == ColumnKind::boolean) {
                kind = WireKind::boolean;
            }
        }
        table.columns.append(WireColumn{info.name, kind, info.nullable, info.name.toStdString()});
    }
    return table;
}

// The pointer parameter only carries the type list for deduction; it is not read, so null will do.
// The comma fold calls the lambda once for each type from left to right, which gives the list the
// order of the tuple.
template<typename... Tables>
QList<WireTable> describeAll(std::tuple<Tables...>*)
{
    QList<WireTable> tables;
    (
        [&] {
            const SyncTable* contract = kSyncTableByName().find(Tables::entityName());
            if (!contract) {
                // Thrown while the static list in wireTables is being built, so the list stays
                // unbuilt and the next call tries again.
                throw StateError(QStringLiteral("Tabelle fehlt im Sync-Vertrag: ") + Tables::entityName());
            }
            tables.append(describe<Tables>(*contract));
        }(),
        ...);
    return tables;
}

// Null and absent fit no kind here; payloadFitsTable settles those two by the column's nullable
// flag before it asks.
bool fitsKind(WireValueKind value, WireKind kind)
{
    switch (kind) {
    case WireKind::integer:
        return value == WireValueKind::integer;
    case WireKind::boolean:
        return value == WireValueKind::boolean;
    case WireKind::text:
        break;
    }
    return value == WireValueKind::text;
}

// Names are ASCII: a UTF-8 byte beyond it, read as Latin-1, never matches one.
QLatin1StringView latin1(std::string_view text)
{
    return QLatin1StringView(text.data(), qsizetype(text.size()));
}

}  // namespace

const WireColumn* WireTable::column(const QString& name) const
{
    for (const WireColumn& candidate : columns) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

const WireColumn* WireTable::column(std::string_view name) const
{
    for (const WireColumn& candidate : columns) {
        if (candidate.name == latin1(name)) {
            return &candidate;
        }
    }
    return nullptr;
}

// The language lets one thread build a local static while others wait, so several workers may make
// the first call at once.
const QList<WireTable>& wireTables()
{
    static const QList<WireTable> tables = describeAll(static_cast<SyncedTableTypes*>(nullptr));
    return tables;
}

const WireTable* wireTable(const QString& name)
{
    for (const WireTable& table : wireTables()) {
        if (table.contract.name == name) {
            return &table;
        }
    }
    return nullptr;
}

const WireTable* wireTable(std::string_view name)
{
    for (const WireTable& table : wireTables()) {
        if (table.contract.name == latin1(name)) {
            return &table;
        }
    }
    return nullptr;
}

// The overload for QString lists the same five names. A name added to only one of them would make
// the answer depend on the string type.
bool isMetaColumn(std::string_view name)
{
    return name == "id" || name == "key" || name == "updated_at" || name == "field_clocks" || name == "user_id";
}

bool isMetaColumn(const QString& name)
{
    return name == QLatin1String("id") || name == QLatin1String("key") || name == QLatin1String("updated_at")
           || name == QLatin1String("field_clocks") || name == QLatin1String("user_id");
}

bool isHlcText(std::string_view text)
{
    // "YYYY-MM-DDTHH:MM:SS.ffffffZ_<4 or more digits>_<node>", checked by hand: a push carries a
    // clock per field, and this runs for each.
    static constexpr std::string_view kTimeShape = "dddd-dd-ddTdd:dd:dd.ddddddZ_";
    // The shape has 28 characters, and a counter of four digits, an underscore and a node of one
    // character need six more. The check also keeps the index of the next loop inside the text.
    if (text.size() < kTimeShape.size() + 6) {
        return false;
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < kTimeShape.size(); ++i) {
        if (kTimeShape[i] == 'd' ? !isDigit(text[i]) : text[i] != kTimeShape[i]) {
            return false;
        }
    }
    std::size_t at = kTimeShape.size();
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    // Here at stands on the first character after the counter. "0001_a" passes; "001_ab" has too
    // few digits, and "00012_" has no node after its underscore.
    if (at - kTimeShape.size() < 4 || at + 1 >= text.size() || text[at] != '_'
        || text.find('\n', at) != std::string_view::npos) {
        return false;
    }
    // A real moment: a day of the calendar and a time of the day.
    const auto number = [&](std::size_t from, std::size_t digits) {
        int value = 0;
        for (std::size_t i = from; i < from + digits; ++i) {
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The offsets follow the shape: year at 0, month 5, day 8, hour 11, minute 14, second 17. The
    // digits are checked by now, so number needs no check of its own. 2025-02-29 fails, and so
    // does a second of 60.
    return QDate::isValid(number(0, 4), number(5, 2), number(8, 2)) && number(0, 4) > 0 && number(11, 2) < 24
           && number(14, 2) < 60 && number(17, 2) < 60;
}

// Works in two passes, as neither is enough alone: the first refuses members the table does not
// have, the second looks for each column among the members.
bool payloadFitsTable(const WireTable& table, const WireMutation& mutation)
{
    if (!mutation.payloadIsObject || mutation.payloadOverflow) {
        return false;
    }
    // The column loop below asks only for known names, so an extra member would pass unseen
    // without this one.
    for (const WireMutation::Member& member : mutation.payload) {
        if (!table.column(mutation.text(member.name))) {
            return false;
        }
    }
    for (const WireColumn& column : table.columns) {
        const WireValue* value = mutation.payloadMember(column.key);
        // Missing and null count as the same. Any other value must match the kind exactly: 2.0
        // arrives as `other` and does not fit an integer column.
        if (!value || value->kind == WireValueKind::null) {
            if (!column.nullable) {
                return false;
            }
        } else if (!fitsKind(value->kind, column.kind)) {
            return false;
        }
    }
    return true;
}

}  // namespace sorvantik::server
