#pragma once

#include "app/core/platform/key_value_store.h"

#include <QStringList>

namespace sorvantik::test {

// A key-value store in memory; it can be told to refuse writes and removals, and records the
// order of removals.
class InMemoryKeyValueStore : public KeyValueStore
{
public:
    QVariantMap values;
    bool refuseWrites = false;
    bool refuseRemovals = false;
    QStringList removals;

    QVariantMap readAll() const override { return values; }

    QCoro::Task<bool> set(QString key, QVariant value) override
    {
        if (refuseWrites) {
            co_return false;
        }
        values.insert(key, value);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        removals.append(key);
        if (refuseRemovals) {
            co_return false;
        }
        values.remove(key);
        co_return true;
    }
};

}  // namespace sorvantik::test
