/*
 * Stands in for the settings store in tests: each write goes through one function that skips,
 * fails, or records and publishes it, and watchers receive the full list of rows each time.
 */
#pragma once

#include "packages/class_register/classes/i_settings_repository.h"

#include <QMap>
#include <QStringList>

namespace sorvantik::test {

// Settings rows in memory: an equal value writes nothing, every write that changed something is
// counted and published to the watchers. `failWrites` makes every write fail.
class InMemorySettingsRepository final : public ISettingsRepository
{
public:
    // Publishes the empty list at once, so a watcher on an untouched store gets a first value
    // instead of waiting.
    InMemorySettingsRepository() { publish(); }

    QCoro::Task<QList<AppSettingEntity>> getSettings() override { co_return rows(); }
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope&) override { co_return rows(); }
    Stream<QList<AppSettingEntity>> watchSettings() override { return changes.stream(); }
    QCoro::Task<void> saveSetting(QString key, QString value) override
    {
        store(key, value);
        co_return;
    }
    QCoro::Task<void> saveSetting(WriteScope&, QString key, QString value) override
    {
        store(key, value);
        co_return;
    }
    QCoro::Task<void> setRegion(QString country, QString region) override
    {
        // Two separate stores: changing both values adds two entries to written and publishes
        // twice.
        store(QStringLiteral("country"), country);
        store(QStringLiteral("region"), region);
        co_return;
    }

    void store(const QString& key, const QString& value)
    {
        // Comes before the comparison, so even an unchanged value fails.
        if (failWrites) {
            throw std::runtime_error("Schreiben fehlgeschlagen");
        }
        // value() returns an empty string for a missing key, so contains() is needed to count a
        // first empty value as a write.
        if (values.value(key) == value && values.contains(key)) {
            return;
        }
        values.insert(key, value);
        written.append(key + u'=' + value);
        publish();
    }
    QList<AppSettingEntity> rows() const
    {
        QList<AppSettingEntity> list;
        // QMap iterates by key, so rows come sorted by key, not by time of writing.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            list.append(AppSettingEntity{it.key(), it.value(), {}});
        }
        return list;
    }
    void publish() { changes.add(rows()); }

    QMap<QString, QString> values;
    QStringList written;
    bool failWrites = false;
    // ReplayLast hands the latest list to a watcher that subscribes later.
    StreamController<QList<AppSettingEntity>> changes{StreamController<QList<AppSettingEntity>>::ReplayLast};
};

}  // namespace sorvantik::test
