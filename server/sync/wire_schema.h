#pragma once

#include "packages/sync/sync_table.h"
#include "server/sync/wire_mutation.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace sorvantik::server {

// The JSON kind of a member on the wire. Tier-2 columns travel as cipher text whatever they hold.
enum class WireKind { text, integer, boolean };

struct WireColumn
{
    QString name;
    WireKind kind = WireKind::text;
    bool nullable = false;
    std::string key;  // the name as it stands in JSON
};

// One synchronised table as the server checks its records: the contract entry (key, references)
// and the members, taken from the app's own table declaration.
struct WireTable
{
    SyncTable contract;
    QList<WireColumn> columns;

    const WireColumn* column(const QString& name) const;
    const WireColumn* column(std::string_view name) const;
};

// The 17 tables in contract order.
const QList<WireTable>& wireTables();
const WireTable* wireTable(const QString& name);
const WireTable* wireTable(std::string_view name);

// Columns that carry no field clock of their own.
bool isMetaColumn(const QString& name);
bool isMetaColumn(std::string_view name);

// "YYYY-MM-DDTHH:MM:SS.ffffffZ_CCCC_node" with a real date.
bool isHlcText(std::string_view text);

// Whether the mutation's payload has exactly the table's members, each of its kind (null or
// missing only where nullable).
bool payloadFitsTable(const WireTable& table, const WireMutation& mutation);

}  // namespace sorvantik::server
