#pragma once

#include "app/core/platform/secure_store.h"
#include "packages/core/app_error.h"
#include "packages/crypto/secure_memory.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>

namespace sorvantik::test {

// A keychain in memory, keyed by group and key like the Secret Service. It records every call
// ("read:key", "write:key", "remove:key", "removeGroup:group"), can fail chosen calls, and can
// act as a system without a keychain. Like the real keychain it keeps copies of its own and
// leaves no value behind in memory once an item is replaced or removed.
class InMemorySecureStore : public SecureStore
{
public:
    struct Item
    {
        QString value;
        SecureItemAttributes attributes;
    };

    ~InMemorySecureStore() override
    {
        for (Item& item : items) {
            wipe(item.value);
        }
    }

    QMap<QPair<QString, QString>, Item> items;  // (group, key) → item
    QStringList calls;
    QSet<QString> failingCalls;  // entries like "remove:lock_vault"
    bool unavailable = false;

    std::optional<QString> valueOf(const QString& group, const QString& key) const
    {
        const auto it = items.constFind({group, key});
        return it == items.constEnd() ? std::nullopt : std::optional<QString>(ownCopy(it->value));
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
        dropItem({attributes.group, key});
        items.insert({attributes.group, key}, Item{ownCopy(value), attributes});
        co_return;
    }

    QCoro::Task<void> remove(QString key, SecureItemAttributes attributes) override
    {
        record(QStringLiteral("remove:") + key);
        dropItem({attributes.group, key});
        co_return;
    }

    QCoro::Task<void> removeGroup(QString group) override
    {
        record(QStringLiteral("removeGroup:") + group);
        items.removeIf([&](auto entry) {
            if (entry.key().first != group) {
                return false;
            }
            wipe(entry.value().value);
            return true;
        });
        co_return;
    }

private:
    static QString ownCopy(const QString& text) { return QString(text.constData(), text.size()); }
    // Overwrites the text where it lies (every holder of the buffer sees it); a literal a test
    // stored directly lies in read-only memory and is only replaced.
    static void wipe(QString& text) { secureWipe(text); }
    void dropItem(const QPair<QString, QString>& key)
    {
        if (const auto it = items.find(key); it != items.end()) {
            wipe(it->value);
            items.erase(it);
        }
    }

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
