/*
 * Translates device counter events to and from their wire text and adds up counter maps. Both
 * directions read one table, and fromWire turns a text that tryFromWire does not find into an
 * exception.
 */
#include "packages/sync/pull/device_counter_event.h"

#include "packages/core/app_error.h"

namespace sorvantik {

namespace {

// Each row holds the event, its wire text and the name used by toString. The array size is fixed
// at seven, so a new event needs both a new row and a larger size.
constexpr std::array<WireEntry<DeviceCounterEvent>, 7> kDeviceCounterEventTable{{
    {DeviceCounterEvent::aroseParentsMissing, u"import_debt_parents_missing", u"aroseParentsMissing"},
    {DeviceCounterEvent::aroseNotRepresentable, u"import_debt_unrepresentable", u"aroseNotRepresentable"},
    {DeviceCounterEvent::settledImported, u"import_debt_imported", u"settledImported"},
    {DeviceCounterEvent::settledTombstone, u"import_debt_tombstone", u"settledTombstone"},
    {DeviceCounterEvent::settledAcknowledged, u"import_debt_acknowledged", u"settledAcknowledged"},
    {DeviceCounterEvent::discardedOpenWork, u"cascade_discarded_open_work", u"discardedOpenWork"},
    {DeviceCounterEvent::rebuildDropped, u"rebuild_dropped", u"rebuildDropped"},
}};

}  // namespace

QString toWire(DeviceCounterEvent event)
{
    return QString::fromUtf16(enumEntry(kDeviceCounterEventTable, event).wire);
}

template<>
std::optional<DeviceCounterEvent> tryFromWire<DeviceCounterEvent>(const QString& text)
{
    return enumFromWire(kDeviceCounterEventTable, text);
}

template<>
DeviceCounterEvent fromWire<DeviceCounterEvent>(const QString& text)
{
    if (auto event = tryFromWire<DeviceCounterEvent>(text)) {
        return *event;
    }
    throw StateError(QStringLiteral("Unbekanntes Ereignis"));
}

QString toString(DeviceCounterEvent event)
{
    return enumText(kDeviceCounterEventTable, u"DeviceCounterEvent", event);
}

const DeviceCounts sumCounts(const QList<DeviceCounts>& counts)
{
    DeviceCounts sum;
    for (const DeviceCounts& map : counts) {
        for (const auto& [key, amount] : map) {
            // A key not yet in the sum starts at zero: 2 and 3 under the same event and table give
            // 5.
            sum[key] += amount;
        }
    }
    return sum;
}

}  // namespace sorvantik
