#pragma once

#include "packages/core/async/async_value.h"

#include <QList>

#include <utility>

namespace sorvantik {

// The data of a list source grouped into a map by the key of each item, items in list order;
// loading and error pass through. Map is any map with operator[] that appends (QHash,
// InsertionOrderedMap, …).
template<typename Map, typename Item, typename KeyOf>
AsyncValue<Map> groupedValue(const AsyncValue<QList<Item>>& source, KeyOf keyOf)
{
    return source.when(
        [&](const QList<Item>& items) {
            Map map;
            for (const Item& item : items) {
                map[keyOf(item)].append(item);
            }
            return AsyncValue<Map>::data(std::move(map));
        },
        [](std::exception_ptr error, const StackTrace& stack) { return AsyncValue<Map>::error(error, stack); },
        [] { return AsyncValue<Map>::loading(); });
}

}  // namespace sorvantik
