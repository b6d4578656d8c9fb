#pragma once

#include "packages/core/text/wire_enum.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace sorvantik {

// What the device counts per table and reports to the server in its requests' debt_counts.
enum class DeviceCounterEvent {
    aroseParentsMissing,
    aroseNotRepresentable,
    settledImported,
    settledTombstone,
    settledAcknowledged,
    discardedOpenWork,
    rebuildDropped,
};

// The wire text, also stored: "import_debt_parents_missing", …, "rebuild_dropped".
QString toWire(DeviceCounterEvent event);
template<>
std::optional<DeviceCounterEvent> tryFromWire<DeviceCounterEvent>(const QString& text);
// Throws StateError "Unbekanntes Ereignis".
template<>
DeviceCounterEvent fromWire<DeviceCounterEvent>(const QString& text);
// "DeviceCounterEvent.settledImported"
QString toString(DeviceCounterEvent event);

// (event, table) -> amount.
using DeviceCounts = std::map<std::pair<DeviceCounterEvent, QString>, int64_t>;

// The maps added up into one.
const DeviceCounts sumCounts(const QList<DeviceCounts>& counts);

}  // namespace sorvantik
