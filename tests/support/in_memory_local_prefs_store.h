/*
 * Keeps preferences in a hash and pairs each watched or changed key with one stream controller,
 * shared by the watchers of that key. Changes go into the hash first and are then announced, so a
 * listener that reads back finds the value it was told of.
 */
#pragma once

#include "packages/core/local_prefs_store.h"

#include <QHash>

#include <map>

namespace sorvantik::test {

// Local preferences in memory, with working watches.
class InMemoryLocalPrefsStore final : public ILocalPrefsStore
{
public:
    QHash<QString, QString> values;

    QCoro::Task<std::optional<QString>> get(const QString& key) override
    {
        std::optional<QString> value;
        if (values.contains(key)) {
            value = values.value(key);
        }
        co_return value;
    }
    QCoro::Task<void> set(const QString& key, const QString& value) override
    {
        values.insert(key, value);
        controller(key).add(value);
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override
    {
        values.remove(key);
        controller(key).add(std::nullopt);
        co_return;
    }
    Stream<std::optional<QString>> watch(const QString& key) override
    {
        auto& c = controller(key);
        // Announces the present value again, so one that a test put straight into `values` reaches
        // the stream too; an absent key announces nothing here.
        if (values.contains(key)) {
            c.add(values.value(key));
        }
        return c.stream();
    }

private:
    StreamController<std::optional<QString>>& controller(const QString& key)
    {
        auto& slot = m_controllers[key];
        if (!slot) {
            slot = std::make_unique<StreamController<std::optional<QString>>>(
                StreamController<std::optional<QString>>::ReplayLast);
        }
        return *slot;
    }
    std::map<QString, std::unique_ptr<StreamController<std::optional<QString>>>> m_controllers;
};

}  // namespace sorvantik::test
