#pragma once

#include "app/core/platform/secure_store.h"
#include "packages/core/app_error.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>

namespace sorvantik::test {

// A keychain in memory, keyed by group and key like the Secret Service. It records every call
// ("read:key", "write:key", "remove:key", "removeGroup:group"), can fail chosen calls, and can
// act as a system without a keychain.
class InMemorySecureStore : public SecureStore
{
public:
    struct Item
    {
        QString value;
        SecureItemAttributes attributes;
    };

    QMap<QPair<QString, QString>, Item> items;  // (group, key) → item
    QStringList calls;
    QSet<QString> failingCalls;  // entries like "remove:lock_vault"
    bool unavailable = false;

    std::optional<QString> valueOf(const QString& group, const QString& key) const
    {
        const auto it = items.constFind({group, key});
        return it == items.constEnd() ? std::nullopt : std::optional<QString>(it->value);
    }

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }

    QCoro::Task<std::optional<QString>> read(QString key, SecureItemAttributes attributes) override
    {
        record(QStringLiteral("read:") + key);
        co_return valueOf(attributes.group, key);
    }

    QCoro::Task<void> write(QString key, QString value, SecureItemAttributes attributes) override
    {
        record(QStringLiteral("write:") + key);
        items.insert({attributes.group, key}, Item{value, attributes});
        co_return;
    }

    QCoro::Task<void> remove(QString key, SecureItemAttributes attributes) override
    {
        record(QStringLiteral("remove:") + key);
        items.remove({attributes.group, key});
        co_return;
    }

    QCoro::Task<void> removeGroup(QString group) override
    {
        record(QStringLiteral("removeGroup:") + group);
        items.removeIf([&](const auto& entry) { return entry.key().first == group; });
        co_return;
    }

private:
    void record(const QString& call)
    {
        calls.append(call);
        if (unavailable) {
            throw StateError(QStringLiteral("Der sichere Speicher ist nicht erreichbar"));
        }
        if (failingCalls.contains(call)) {
            throw StateError(QStringLiteral("Schlüsselbund verweigert ") + call);
        }
    }
};

}  // namespace sorvantik::test
